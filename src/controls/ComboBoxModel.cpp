/*
 * Changes to the text or the list end in notify(), which stays silent inside an update bracket;
 * setting an equal text or clearing an empty list reports nothing.
 */
#include "controls/ComboBoxModel.h"

namespace tarnel {

void ComboBoxModel::setEditText(const QString& text)
{
    if (text == editText_)
        return;
    editText_ = text;
    notify();
}

void ComboBoxModel::setItems(const QStringList& items)
{
    items_ = items;
    notify();
}

void ComboBoxModel::addItem(const QString& item)
{
    items_.append(item);
    notify();
}

void ComboBoxModel::removeItem(qsizetype index)
{
    items_.removeAt(index);
    notify();
}

void ComboBoxModel::clearItems()
{
    if (items_.isEmpty())
        return;
    items_.clear();
    notify();
}

void ComboBoxModel::pick(qsizetype index)
{
    // The index must be valid for at(); picking the text already shown stays silent.
    setEditText(items_.at(index));
}

} // namespace tarnel
