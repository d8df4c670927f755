/*
 * Keeps the lines in a string list of its own, which SetText replaces whole with the pieces
 * SplitListText cuts.
 */
#include "lists/PlainList.h"

#include "lists/LineRules.h"

namespace tarnel {

void PlainList::Clear()
{
    lines_.clear();
}

qsizetype PlainList::Count() const
{
    return lines_.size();
}

QString PlainList::Line(qsizetype i) const
{
    CheckIndex(i);
    return lines_.at(i);
}

QStringView PlainList::LineView(qsizetype i) const
{
    CheckIndex(i);
    return lines_.at(i);
}

void PlainList::Add(const QString& line)
{
    lines_.append(line);
}

void PlainList::Delete(qsizetype i)
{
    CheckIndex(i);
    lines_.removeAt(i);
}

void PlainList::SetText(const QString& text)
{
    lines_ = SplitListText(text);
}

void PlainList::DeleteLines(const std::vector<bool>& remove)
{
    qsizetype kept = 0;
    // Kept lines swap forward in place and stay in order, as `kept` never passes i: a, b, a, c
    // without the third becomes a, b, c, a, then shrinks to 3.
    for (qsizetype i = 0; i < lines_.size(); ++i)
        if (!remove[static_cast<size_t>(i)])
            lines_.swapItemsAt(kept++, i);
    lines_.resize(kept);
}

} // namespace tarnel
