#include "overview/QuestionOverview.h"

#include "overview/FullCaseFold.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace tarnel {

namespace {

bool isWordChar(QChar c)
{
    // Combining marks belong to the letter before them ("u" + U+0308 is one "ü").
    return c.isLetterOrNumber() || c.isMark();
}

// The words of a text in order: runs of letters, digits and marks.
QStringList wordsOf(const QString& text)
{
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool inWord = i < text.size() && isWordChar(text.at(i));
        if (inWord && start < 0)
            start = i;
        else if (!inWord && start >= 0) {
            words.append(text.mid(start, i - start));
            start = -1;
        }
    }
    return words;
}

// The whole words of a text, compared without regard to case: decomposed, fully
// case-folded ("WIE" and "Wie" both become "wie", "WEISS" and "weiß" both "weiss") and
// composed again, so that "ü" typed as "u" + U+0308 meets the "ü" of a word file.
QStringList foldedWords(const QString& text)
{
    return wordsOf(MatchingForm(text));
}

// The words every keyword line contains (folded), and the centre text made of them.
struct Keyword {
    QSet<QString> words;
    QString centre;
};

Keyword sharedKeyword(const QStringList& keywordLines)
{
    Keyword keyword;
    const QString* first = nullptr;
    bool started = false;
    for (const QString& line : keywordLines) {
        if (IsBlankLine(line))
            continue;
        const QStringList words = foldedWords(line);
        const QSet<QString> lineWords(words.cbegin(), words.cend());
        if (!started) {
            keyword.words = lineWords;
            first = &line;
            started = true;
        } else {
            keyword.words.intersect(lineWords);
        }
    }
    if (first) {
        QStringList centre;
        for (const QString& word : wordsOf(*first)) {
            const QStringList folded = foldedWords(word);
            if (!folded.isEmpty() && keyword.words.contains(folded.first()) && !centre.contains(word))
                centre.append(word);
        }
        keyword.centre = centre.join(u' ');
    }
    return keyword;
}

// A group word cut into folded words, with the place of its group.
struct GroupPhrase {
    QStringList words;
    qsizetype group;
};

// Whether `phrase` stands in `words` from `at` on.
bool standsAt(const QStringList& words, qsizetype at, const QStringList& phrase)
{
    if (at + phrase.size() > words.size())
        return false;
    return std::equal(phrase.cbegin(), phrase.cend(), words.cbegin() + at);
}

} // namespace

qsizetype QuestionOverview::total() const
{
    qsizetype count = 0;
    for (const OverviewGroup& group : groups)
        count += group.members.size();
    return count;
}

QuestionOverview GroupSuggestions(const OverviewInput& input)
{
    const Keyword keyword = sharedKeyword(input.keywords);

    // The groups in the order of their words; a word met again, or one that is all
    // keyword, makes no group.
    QList<OverviewGroup> groups;
    // Every phrase under its first word, so that each word of a suggestion is looked up once.
    QHash<QString, QList<GroupPhrase>> phrasesByFirstWord;
    QSet<QString> seen;
    for (const QString& groupWord : input.groupWords) {
        const QStringList words = foldedWords(groupWord);
        if (words.isEmpty())
            continue;
        const QString key = words.join(u' ');
        if (seen.contains(key))
            continue;
        seen.insert(key);
        if (std::all_of(words.cbegin(), words.cend(), [&](const QString& w) { return keyword.words.contains(w); }))
            continue;
        phrasesByFirstWord[words.first()].append(GroupPhrase { words, groups.size() });
        groups.append(OverviewGroup { groupWord.trimmed(), {} });
    }
    OverviewGroup others { OtherGroupName, {} };

    QSet<QString> taken;
    for (const QString& suggestion : input.suggestions) {
        if (IsBlankLine(suggestion) || taken.contains(suggestion))
            continue;
        taken.insert(suggestion);
        const QStringList words = foldedWords(suggestion);
        qsizetype best = groups.size();
        for (qsizetype at = 0; at < words.size(); ++at) {
            const auto candidates = phrasesByFirstWord.constFind(words.at(at));
            if (candidates == phrasesByFirstWord.cend())
                continue;
            for (const GroupPhrase& phrase : *candidates) {
                if (phrase.group < best && standsAt(words, at, phrase.words))
                    best = phrase.group;
            }
        }
        (best < groups.size() ? groups[best] : others).members.append(suggestion);
    }

    QuestionOverview overview;
    overview.centre = keyword.centre.isEmpty() ? input.fallbackCentre : keyword.centre;
    for (OverviewGroup& group : groups) {
        if (!group.members.isEmpty())
            overview.groups.append(std::move(group));
    }
    if (!others.members.isEmpty())
        overview.groups.append(std::move(others));
    return overview;
}

QList<QStringList> OverviewRows(const QuestionOverview& overview)
{
    QList<QStringList> rows;
    rows.reserve(overview.total());
    for (const OverviewGroup& group : overview.groups) {
        for (const QString& member : group.members)
            rows.append(QStringList { group.word, member });
    }
    return rows;
}

} // namespace tarnel
