#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tarnel {

// What the table's filter field asks, in the matching form of the overview (case,
// umlaut case and the spelling of ß do not matter): every word of `required` must occur
// in a row, none of `excluded` may. Words are separated by blanks; "-wort" excludes a
// word, "zwei wörter" in double quotes is one phrase (also after "-"). A quote left open
// runs to the end; a lone "-" and empty quotes ask nothing. A line break or other
// control character counts as one blank together with the blanks next to it, also in a
// phrase. The word "neu:" asks for the rows new in the last harvest, "-neu:" for the
// others; both together, as any word and its exclusion, leave no row. "quelle:google"
// asks for the rows a source brought, "-quelle:bing" for those it did not (any source
// of TableSourceNames(), in any case); with another name it is an ordinary word.
struct TableFilter {
    enum class Novelty { Any, OnlyNew, NotNew, Neither };
    QStringList required;
    QStringList excluded;
    Novelty novelty = Novelty::Any;
    unsigned sourcesRequired = 0; // bit i: source i must have brought the row
    unsigned sourcesExcluded = 0; // bit i: source i must not have

    // Whether a row whose texts, in matching form, are `row` passes; `fresh`: the row is
    // new; `sources`: the bits of the sources that brought it. The texts of several
    // cells are joined with a character no word or phrase holds (a line break), so a
    // match never runs from one cell into the next.
    bool matches(QStringView row, bool fresh = false, unsigned sources = 0) const;
    bool isEmpty() const
    {
        return required.isEmpty() && excluded.isEmpty() && novelty == Novelty::Any && sourcesRequired == 0
            && sourcesExcluded == 0;
    }
    bool operator==(const TableFilter&) const = default;
};

TableFilter ParseTableFilter(const QString& text);

} // namespace tarnel
