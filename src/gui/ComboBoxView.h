#pragma once

#include "controls/ComboBoxModel.h"

#include <QObject>
#include <QStringList>

class QComboBox;

namespace tarnel {

class DeferredRefresh;

// Shows an editable combo box with an unsorted list; typing or picking an item sets
// the model's edit text. The list changes only through the model.
class ComboBoxView final : public QObject {
    Q_OBJECT
public:
    ComboBoxView(ComboBoxModel& model, QComboBox& combo);

    void refresh();

private:
    void takeUserText(const QString& text);

    ComboBoxModel& model_;
    QComboBox& combo_;
    DeferredRefresh* deferred_;
    QStringList shownItems_;
    bool applying_ = false;
};

} // namespace tarnel
