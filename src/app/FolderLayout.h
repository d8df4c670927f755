#pragma once

#include <QString>
#include <QStringList>

namespace tarnel::layout {

// Names of the program's files, relative to the program folder (AppDir).
inline const QString ProjectsFolder = QStringLiteral("projekte");
inline const QString ProjectListFile = QStringLiteral("projekte.txt"); // in the projects folder
inline const QString KeywordFileSuffix = QStringLiteral(".keys");
inline const QString GoogleSuggestionPrefix = QStringLiteral("vorschlaege_google_");
inline const QString BingSuggestionPrefix = QStringLiteral("vorschlaege_bing_");
inline const QString YouTubeSuggestionPrefix = QStringLiteral("vorschlaege_youtube_");
inline const QString AmazonSuggestionPrefix = QStringLiteral("vorschlaege_amazon_");
// The suggestion list's workbook and the overview's exports: prefix, project, type.
inline const QString SuggestionWorkbookPrefix = QStringLiteral("vorschlaege_");
inline const QString OverviewPrefix = QStringLiteral("uebersicht_");
inline const QString TablePrefix = QStringLiteral("tabelle_"); // the table's exports
inline const QString HistoryExportPrefix = QStringLiteral("verlauf_"); // the comparison of two runs
inline const QString QuestionWordFile = QStringLiteral("fragen.txt");
inline const QString CityFile = QStringLiteral("staedte.txt");
inline const QString PrepositionFile = QStringLiteral("praepositionen.txt");
inline const QString ComparisonFile = QStringLiteral("vergleiche.txt");
// The user's choices of "Einstellungen", beside the projects folder.
inline const QString SettingsFile = QStringLiteral("tarnel.ini");
// The history of every harvest run of the window and tarnel-cli, beside the settings.
inline const QString HistoryFile = QStringLiteral("tarnel.sqlite");
inline const QString TemporaryFeedFile = QStringLiteral("temp.adpheadlines.xml");

// Every file the program writes for project `name` into the projects folder, relative
// to it: the keyword file, the suggestion files and the exports.
QStringList ProjectFiles(const QString& name);

// Written to the question-word file when it is missing at start, in this order.
const QStringList& DefaultQuestionWords();
// Written to the preposition file and the comparison file when missing at start.
const QStringList& DefaultPrepositions();
const QStringList& DefaultComparisons();
// The German cities of at least 100,000 inhabitants, largest first: offered as the city
// file when it is missing.
const QStringList& ShippedCities();

} // namespace tarnel::layout
