#include "results/TableFilter.h"

#include "overview/FullCaseFold.h"

#include <algorithm>

namespace tarnel {

TableFilter ParseTableFilter(const QString& text)
{
    const QString folded = MatchingForm(text);
    TableFilter filter;
    qsizetype at = 0;
    const qsizetype end = folded.size();
    while (at < end) {
        if (folded[at].isSpace()) {
            ++at;
            continue;
        }
        // "-" starts an exclusion; alone it is one being typed, so it asks nothing yet.
        const bool exclude = folded[at] == u'-';
        if (exclude && ++at == end)
            break;
        if (folded[at].isSpace())
            continue;
        QString word;
        const bool quoted = folded[at] == u'"';
        if (quoted) {
            const qsizetype close = folded.indexOf(u'"', at + 1);
            const qsizetype stop = close < 0 ? end : close;
            word = folded.mid(at + 1, stop - at - 1);
            at = close < 0 ? end : close + 1;
        } else {
            const qsizetype start = at;
            while (at < end && !folded[at].isSpace())
                ++at;
            word = folded.mid(start, at - start);
        }
        // A phrase's blanks at its ends would only make it miss at a cell's edge.
        word = word.trimmed();
        if (word.isEmpty())
            continue;
        if (!quoted && word == u"neu:") {
            filter.novelty = exclude ? TableFilter::Novelty::NotNew : TableFilter::Novelty::OnlyNew;
            continue;
        }
        (exclude ? filter.excluded : filter.required).append(word);
    }
    return filter;
}

bool TableFilter::matches(QStringView row, bool fresh) const
{
    if ((novelty == Novelty::OnlyNew && !fresh) || (novelty == Novelty::NotNew && fresh))
        return false;
    const auto occurs = [row](const QString& word) { return row.contains(word); };
    return std::ranges::all_of(required, occurs) && std::ranges::none_of(excluded, occurs);
}

} // namespace tarnel
