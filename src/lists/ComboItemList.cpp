/*
 * Presents a combo box's items as lines without holding a copy: reads and edits go straight to the
 * referenced model, which must outlive this object. Whole texts are cut by SplitListText before
 * they replace the items.
 */
#include "lists/ComboItemList.h"

#include "lists/LineRules.h"
#include "platform/AppError.h"

#include <new>

namespace tarnel {

void ComboItemList::Clear()
{
    combo_.clearItems();
}

qsizetype ComboItemList::Count() const
{
    return combo_.items().size();
}

QString ComboItemList::Line(qsizetype i) const
{
    CheckIndex(i);
    return combo_.items().at(i);
}

QStringView ComboItemList::LineView(qsizetype i) const
{
    CheckIndex(i);
    return combo_.items().at(i);
}

void ComboItemList::Add(const QString& line)
{
    // The item list refuses a line only when memory runs out; the list stays as it was.
    try {
        combo_.addItem(line);
    } catch (const std::bad_alloc&) {
        throw AppError(QStringLiteral("Zeile kann nicht eingefügt werden"));
    }
}

void ComboItemList::Delete(qsizetype i)
{
    CheckIndex(i);
    combo_.removeItem(i);
}

void ComboItemList::SetText(const QString& text)
{
    combo_.setItems(SplitListText(text));
}

void ComboItemList::BeginUpdate()
{
    combo_.beginUpdate();
}

void ComboItemList::EndUpdate()
{
    combo_.endUpdate();
}

// Collects the survivors and sets them in one call, so the indexes the flags refer to never shift;
// `remove` needs a flag for each item. Items a, b, a with false, false, true leave a, b.
void ComboItemList::DeleteLines(const std::vector<bool>& remove)
{
    QStringList kept;
    const QStringList& items = combo_.items();
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!remove[static_cast<size_t>(i)])
            kept.append(items[i]);
    combo_.setItems(kept);
}

} // namespace tarnel
