#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tarnel {

// One spoke of the overview: the word that defines the group and its suggestions, in
// the order of the suggestion list.
struct OverviewGroup {
    QString word; // the group word as its word file spells it, or OtherGroupName
    QStringList members;
    bool operator==(const OverviewGroup&) const = default;
};

// The suggestion list sorted into groups by the question words, prepositions and
// comparisons it contains: what the page "Übersicht" draws and exports.
struct QuestionOverview {
    // The text in the middle of the wheel: the keyword, else the project name.
    QString centre;
    // The groups that hold at least one suggestion, in the order of their words, with
    // OtherGroupName last.
    QList<OverviewGroup> groups;
    // Every suggestion once, the empty lines left out.
    qsizetype total() const;
    bool operator==(const QuestionOverview&) const = default;
};

// The group of the suggestions that contain none of the group words.
inline const QString OtherGroupName = QStringLiteral("Sonstige");

// What the grouping reads.
struct OverviewInput {
    // The suggestion list, one suggestion a line; empty and blank lines are skipped.
    QStringList suggestions;
    // The group words in order: question words, then prepositions, then comparisons. A
    // word may be a phrase ("besser als"); words repeated later are left out.
    QStringList groupWords;
    // The keyword list the suggestions were asked for. The words all of its lines share
    // are the keyword: they are no group words (every suggestion of "kaffee mit milch"
    // contains "mit") and they make the centre text.
    QStringList keywords;
    // The centre text when the keyword lines share no word (the project name).
    QString fallbackCentre;
};

// Whether the line holds nothing but blanks: such lines are no suggestions.
inline bool IsBlankLine(const QString& line)
{
    return line.trimmed().isEmpty();
}

// Sorts every suggestion into the first group whose word it contains as a whole word
// (letters and digits bounded by anything else or the line's ends), ignoring case.
QuestionOverview GroupSuggestions(const OverviewInput& input);

// The overview as rows (group word, suggestion) in group order, for CSV and Excel.
QList<QStringList> OverviewRows(const QuestionOverview& overview);

} // namespace tarnel
