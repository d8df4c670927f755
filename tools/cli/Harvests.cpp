/*
 * Runs the harvests on in-memory models in place of the window's controls. Loading, expanding and
 * harvesting work on the same keyword box, so they must be called in that order, with the
 * expansion optional. Both harvests then copy their models into result rows that refer to their
 * keyword by index, and add the request counts and a failure message.
 */
#include "Harvests.h"

#include "app/FolderLayout.h"
#include "expansion/KeywordExpansion.h"
#include "feeds/QuestionHarvest.h"
#include "feeds/rssreader.h"
#include "lists/PlainList.h"
#include "lists/TextBoxList.h"
#include "net/HttpClient.h"
#include "platform/AppError.h"
#include "platform/FileSystem.h"
#include "suggest/HarvestRounds.h"
#include "suggest/SuggestionHarvest.h"

#include <QStringDecoder>

namespace tarnel::cli {

namespace {

// Where an expansion's words come from and where they go.
struct WordList {
    // Both pointers are borrowed from the folder layout or the expansion code; nothing is copied
    // or freed here.
    const QString* file; // in the program folder; null: built in
    const QStringList* builtIn; // the words when there is no file
    WordPlace place;
};

// None shares the comparison list only so that every path returns something; ExpandKeywords
// returns before it would ask for it.
WordList wordList(Expansion expansion)
{
    switch (expansion) {
    case Expansion::Fragen:
        return { &layout::QuestionWordFile, &layout::DefaultQuestionWords(), WordPlace::BeforeKeyword };
    case Expansion::Staedte:
        return { &layout::CityFile, &layout::ShippedCities(), WordPlace::BeforeKeyword };
    case Expansion::Alphabet:
        return { nullptr, &AlphabetWords(), WordPlace::AfterKeyword };
    case Expansion::Praepositionen:
        return { &layout::PrepositionFile, &layout::DefaultPrepositions(), WordPlace::AfterKeyword };
    case Expansion::Vergleiche:
    case Expansion::None:
        break;
    }
    return { &layout::ComparisonFile, &layout::DefaultComparisons(), WordPlace::AfterKeyword };
}

} // namespace

QString StandardInputText(const QByteArray& bytes)
{
    // Invalid bytes are refused rather than replaced, because a damaged keyword would otherwise be
    // sent as a request.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    if (decoder.hasError())
        throw AppError(QStringLiteral("Die Standardeingabe ist kein Text in UTF-8."));
    return text;
}

void LoadKeywords(TextBoxModel& keywords, const QString& keywordFile, const QByteArray& standardInput)
{
    TextBoxList list(keywords);
    if (keywordFile == u"-")
        list.SetText(StandardInputText(standardInput));
    else
        list.LoadFromFile(keywordFile);
}

QString ExpandKeywords(TextBoxModel& keywords, Expansion expansion, const QString& appDir)
{
    if (expansion == Expansion::None)
        return QString();
    // The folder and the file name are joined as they are; no separator is added.
    const WordList source = wordList(expansion);
    const PlainList words(source.file ? WordFileWords(appDir + *source.file, source.builtIn) : *source.builtIn);
    TextBoxModel scratch;
    MultiplyKeywords(keywords, words, scratch, source.place);
    // The city file is the user's own, unlike the word lists the window writes at its
    // first start: that the shipped one stood in is worth a word.
    if (expansion == Expansion::Staedte && !IsExistingFile(appDir + layout::CityFile))
        return QStringLiteral("Keine staedte.txt im Programmordner; verwendet wird die mitgelieferte Liste der "
                              "deutschen Großstädte.");
    return QString();
}

HarvestOutcome HarvestSuggestionList(
    TextBoxModel& keywords, Source source, const Settings& settings, const UserSettings& user, WorkProgress& progress)
{
    const TextBoxList keywordList(keywords);
    TextBoxModel work;
    // This box, origins, hits and originKeywords run in parallel: index i means the same
    // suggestion in all four. Sorting or filtering one of them alone would give suggestions the
    // wrong keyword.
    TextBoxModel suggestions;
    std::vector<qsizetype> origins;
    std::vector<SuggestionHits> hits;
    QStringList originKeywords;

    HttpClient client(SuggestClientOptions(settings));
    // The callback holds a reference to the progress, which therefore has to outlive the client.
    client.setKeepAlive([&progress] { return progress.keepAlive(); });
    client.setProxies(ProxyChoiceOf(user));
    const SuggestionSource service = SourceOf(ServiceOf(source), settings, user);
    // One tally serves all rounds, so the counts and the failure message below cover the whole
    // harvest.
    FailureTally requests;
    const HarvestPacing pacing = HarvestPacing::From(user);
    // No one to ask on the command line: --max-requests is the guard of a deeper round.
    HarvestRounds(
        { keywordList, work, suggestions, &origins, &hits }, { user.depth, user.maxRequestsPerRound }, progress,
        [](int, qsizetype) { return true; },
        [&](const SuggestionLists& round, WorkProgress& roundProgress) {
            // The rounds also share one client, so its proxies and callback stay in force
            // throughout.
            return HarvestSuggestions(service, client, round, roundProgress, requests, pacing);
        },
        originKeywords, requests);

    // The last value marks a run cut short: with 10 keywords and an unreachable host after 3
    // requests, 3 < 10 holds. With 2 keywords and 2 failed requests nothing was left to ask, so it
    // is false.
    HarvestOutcome outcome { SuggestionResults(LinesOf(keywordList)), RequestFailureMessage(requests, pacing),
        requests.requests(), requests.failures(),
        !requests.unreachableHost().isEmpty() && requests.requests() < keywordList.Count() };
    const TextBoxList found(suggestions);
    const QString sourceName = SourceName(source);
    // The keywords of later rounds follow the keyword list, each once.
    QStringList& asked = outcome.results.keywords;
    for (qsizetype i = 0; i < found.Count(); ++i) {
        const SuggestionHits& line = hits[static_cast<size_t>(i)];
        qsizetype keyword = origins[static_cast<size_t>(i)];
        // A negative origin means that the keyword came from a later round and is known only by
        // its text. The search starts behind the given lines: with 3 lines the first such keyword
        // gets index 3, and its further suggestions find 3 again.
        if (keyword < 0)
            keyword = asked.indexOf(originKeywords[i], keywordList.Count());
        if (keyword < 0) {
            asked.append(originKeywords[i]);
            keyword = asked.size() - 1;
        }
        // The order of the fields has to match the column names of the results, by which
        // RecordedSuggestions looks up hits and position.
        outcome.results.rows.push_back({ keyword,
            { found.Line(i), QString::number(line.answers), QString::number(line.bestPosition), sourceName } });
    }
    return outcome;
}

HarvestOutcome HarvestQuestionList(TextBoxModel& keywords, const Settings& settings, const ProxyChoice& proxies,
    const QString& scratchDir, WorkProgress& progress)
{
    const TextBoxList keywordList(keywords);
    StringGridModel grid;
    TextBoxModel titles;
    CursorModel cursor;
    Trss_reader reader({ grid, titles, cursor, scratchDir }, settings);
    reader.setKeepAlive([&progress] { return progress.keepAlive(); });
    reader.setProxies(proxies);

    FailureTally feeds;
    // Holds one entry for each data row of the grid, without its header row.
    std::vector<qsizetype> rowKeywords;
    QString unreadable;
    // An unreadable feed ends the harvest, but the rows read before it are still in the grid and
    // are returned below.
    try {
        HarvestQuestionFeeds(keywordList, reader, settings, grid, progress, feeds, &rowKeywords);
    } catch (const AppError& error) {
        unreadable = error.message();
    }

    // A feed that could not be read counts as a failed request here: it brought nothing either.
    const int broken = unreadable.isEmpty() ? 0 : 1;
    // With 4 requests and 1 failure in the tally, an unreadable feed makes it 5 and 2. The flag
    // for a run cut short is left at its default, false.
    HarvestOutcome outcome { QuestionResults(LinesOf(keywordList)), FeedFailureMessage(feeds),
        feeds.requests() + broken, feeds.failures() + broken };
    if (!unreadable.isEmpty())
        outcome.failures = outcome.failures.isEmpty() ? unreadable : outcome.failures + u'\n' + unreadable;
    // Row 0 is the header, so grid row 1 belongs to entry 0 of the keyword indexes.
    for (int row = 1; row < grid.rowCount(); ++row) {
        outcome.results.rows.push_back({ rowKeywords[static_cast<size_t>(row - 1)],
            { grid.cell(QuestionTitleColumn, row), grid.cell(QuestionTextColumn, row),
                grid.cell(QuestionLinkColumn, row) } });
    }
    return outcome;
}

} // namespace tarnel::cli
