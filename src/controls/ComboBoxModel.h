#pragma once

#include "controls/ControlModel.h"

#include <QString>
#include <QStringList>

namespace tarnel {

// An editable combo box with an unsorted drop-down list. Its edit text and its items
// are independent: changing the items never touches the edit text.
class ComboBoxModel : public ControlModel {
    Q_OBJECT
public:
    using ControlModel::ControlModel;

    const QString& editText() const { return editText_; }
    void setEditText(const QString& text);

    const QStringList& items() const { return items_; }
    void setItems(const QStringList& items);
    void addItem(const QString& item);
    void removeItem(qsizetype index);
    void clearItems();
    // Picking an item from the drop-down: its text becomes the edit text.
    void pick(qsizetype index);

private:
    QString editText_;
    QStringList items_;
};

} // namespace tarnel
