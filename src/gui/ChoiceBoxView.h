#pragma once

#include "controls/ComboBoxModel.h"

#include <QObject>

class QComboBox;

namespace tarnel {

class DeferredRefresh;

// Shows a combo box that offers a fixed choice (no typing): the model's items are its
// list, the model's edit text the item shown. Picking an item sets the edit text.
class ChoiceBoxView final : public QObject {
    Q_OBJECT
public:
    ChoiceBoxView(ComboBoxModel& model, QComboBox& combo);

    void refresh();

private:
    ComboBoxModel& model_;
    QComboBox& combo_;
    DeferredRefresh* deferred_;
    bool applying_ = false;
};

} // namespace tarnel
