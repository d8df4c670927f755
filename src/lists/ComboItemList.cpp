#include "lists/ComboItemList.h"

#include "lists/LineRules.h"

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
    return combo_.items().at(i);
}

void ComboItemList::Add(const QString& line)
{
    combo_.addItem(line);
}

void ComboItemList::Delete(qsizetype i)
{
    combo_.removeItem(i);
}

QString ComboItemList::Text() const
{
    QString text;
    for (const QString& item : combo_.items())
        text += item + CrLf;
    return text;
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
