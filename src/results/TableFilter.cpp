#include "results/TableFilter.h"

#include "overview/FullCaseFold.h"
#include "results/TableRow.h"

#include <algorithm>
#include <optional>

namespace tarnel {

namespace {

// The word that asks for a source's rows, in matching form, before the source's name.
const QString SourceWord = QStringLiteral("quelle:");

bool IsControl(QChar c)
{
    return c.category() == QChar::Other_Control || c == u'\u2028' || c == u'\u2029';
}

// A line break or another control character, with the blanks next to it, counts as one
// blank: a phrase pasted over two lines asks for its words one blank apart, and no
// phrase holds the line break that joins a row's cells. Blanks typed side by side stay.
QString ControlsAsBlanks(const QString& text)
{
    if (std::ranges::none_of(text, IsControl))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        if (!text[at].isSpace() && !IsControl(text[at])) {
            out += text[at++];
            continue;
        }
        const qsizetype start = at;
        bool control = false;
        for (; at < text.size() && (text[at].isSpace() || IsControl(text[at])); ++at)
            control = control || IsControl(text[at]);
        out += control ? QStringView(u" ") : QStringView(text).sliced(start, at - start);
    }
    return out;
}

} // namespace

TableFilter ParseTableFilter(const QString& text)
{
    const QString folded = ControlsAsBlanks(MatchingForm(text));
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
            const TableFilter::Novelty asked = exclude ? TableFilter::Novelty::NotNew : TableFilter::Novelty::OnlyNew;
            const bool both = filter.novelty != TableFilter::Novelty::Any && filter.novelty != asked;
            filter.novelty = both ? TableFilter::Novelty::Neither : asked;
            continue;
        }
        if (!quoted && word.startsWith(SourceWord)) {
            if (const std::optional<int> source = TableSourceIndex(QStringView(word).sliced(SourceWord.size()))) {
                (exclude ? filter.sourcesExcluded : filter.sourcesRequired) |= 1U << *source;
                continue;
            }
        }
        (exclude ? filter.excluded : filter.required).append(word);
    }
    return filter;
}

bool TableFilter::matches(QStringView row, bool fresh, unsigned sources) const
{
    if (novelty == Novelty::Neither || (novelty == Novelty::OnlyNew && !fresh) || (novelty == Novelty::NotNew && fresh))
        return false;
    if ((sources & sourcesRequired) != sourcesRequired || (sources & sourcesExcluded) != 0)
        return false;
    const auto occurs = [row](const QString& word) { return row.contains(word); };
    return std::ranges::all_of(required, occurs) && std::ranges::none_of(excluded, occurs);
}

} // namespace tarnel
