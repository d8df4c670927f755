#pragma once

// Suggestion lists that look like a real harvest for "kaffee": questions, prepositions,
// comparisons and plain phrases in the proportions a harvest tends to have, a group of
// one among them. Header-only, so that the overview benchmark uses the same lists.

#include "app/FolderLayout.h"
#include "overview/QuestionOverview.h"

#include <QSet>
#include <QStringList>

#include <array>
#include <random>

namespace tarnel::test {

struct PhraseGroup {
    const char16_t* pattern; // "%1" is one of the endings
    int weight; // share of the list in percent
};

// Each group's pattern; its first word decides the group.
inline constexpr std::array<PhraseGroup, 12> PhraseGroups { {
    { u"wie lange kaffee %1", 14 },
    { u"wie viel kaffee %1", 8 },
    { u"was kostet kaffee %1", 9 },
    { u"warum kaffee %1", 8 },
    { u"wann kaffee %1", 5 },
    { u"welche kaffee %1", 6 },
    { u"wo kaffee %1 kaufen", 4 },
    { u"kaffee für %1", 9 },
    { u"kaffee mit %1", 9 },
    { u"kaffee ohne %1", 5 },
    { u"kaffee oder %1", 5 },
    { u"kaffee %1", 18 },
} };

// Endings without any group word, so that a phrase stays in its pattern's group.
inline const QStringList& PhraseEndings()
{
    static const QStringList endings = [] {
        QStringList words;
        for (const char16_t* word : { u"zubereiten", u"kalorien", u"koffeingehalt", u"mahlgrad", u"french press",
                 u"siebträger", u"vollautomat", u"filtern", u"aufbewahren", u"haltbarkeit", u"bohnen", u"rösten",
                 u"säure", u"schwangerschaft", u"magen", u"blutdruck", u"abnehmen", u"schlaf", u"espresso",
                 u"latte macchiato", u"cappuccino", u"kalt brühen", u"cold brew", u"temperatur", u"wasser verhältnis",
                 u"löslich", u"entkoffeiniert", u"preis", u"stiftung warentest", u"sorten", u"arabica", u"robusta",
                 u"crema", u"milchschaum", u"hafermilch", u"zucker", u"sahne", u"eiswürfel", u"kapseln", u"pads",
                 u"mühle", u"reinigen", u"rezept", u"kuchen", u"likör", u"flecken entfernen", u"satz dünger",
                 u"pflanzen", u"nebenwirkungen", u"wirkung dauer", u"herz", u"kopfschmerzen", u"zähne", u"verfärbung" })
            words.append(QString::fromUtf16(word));
        return words;
    }();
    return endings;
}

// `count` different suggestions, the same for the same count.
inline QStringList SuggestionPhrases(int count)
{
    std::mt19937 random(20260101);
    const QStringList& endings = PhraseEndings();
    QStringList phrases;
    QSet<QString> seen;
    for (const PhraseGroup& group : PhraseGroups) {
        const int wanted = std::max(1, count * group.weight / 100);
        for (int made = 0, tries = 0; made < wanted && tries < 100 * wanted; ++tries) {
            QString ending = endings[static_cast<qsizetype>(random() % static_cast<unsigned>(endings.size()))];
            // Two endings where one alone has been used up.
            if (tries > 2 * wanted || random() % 3 == 0)
                ending += u' ' + endings[static_cast<qsizetype>(random() % static_cast<unsigned>(endings.size()))];
            const QString phrase = QString::fromUtf16(group.pattern).arg(ending);
            if (seen.contains(phrase))
                continue;
            seen.insert(phrase);
            phrases.append(phrase);
            ++made;
        }
    }
    // One suggestion alone in its group.
    phrases.append(QStringLiteral("kaffee vs tee"));
    // The list's order mixes the groups, as a harvest does.
    std::shuffle(phrases.begin(), phrases.end(), random);
    phrases.resize(std::min<qsizetype>(phrases.size(), count));
    if (!phrases.contains(QStringLiteral("kaffee vs tee")))
        phrases.last() = QStringLiteral("kaffee vs tee");
    return phrases;
}

// The overview the window makes of those suggestions with the built-in word lists.
inline QuestionOverview SuggestionPhrasesOverview(int count)
{
    OverviewInput input;
    input.suggestions = SuggestionPhrases(count);
    input.groupWords = layout::DefaultQuestionWords() + layout::DefaultPrepositions() + layout::DefaultComparisons();
    input.keywords = QStringList { QStringLiteral("kaffee") };
    input.fallbackCentre = QStringLiteral("Projekt");
    return GroupSuggestions(input);
}

} // namespace tarnel::test
