#pragma once

#include "app/KeywordState.h"
#include "controls/ComboBoxModel.h"
#include "controls/SimpleControls.h"
#include "controls/StringGridModel.h"
#include "controls/TextBoxModel.h"
#include "controls/UserInterface.h"
#include "controls/WorkProgress.h"
#include "expansion/KeywordExpansion.h"
#include "feeds/rssreader.h"
#include "history/History.h"
#include "lists/TextList.h"
#include "net/HttpClient.h"
#include "overview/OverviewModel.h"
#include "overview/OverviewPicture.h"
#include "platform/Settings.h"
#include "suggest/SuggestionSource.h"
#include "results/ResultTableModel.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace tarnel {

struct XlsxSheet;

// What the host (the window program, the automation driver, a test) gives the window.
struct FormHost {
    ErrorBox& errorBox;
    SaveDialogHost& saveDialog;
    // Asks before a file is replaced or deleted, or the changed keyword list is dropped.
    QuestionBox& questions;
    const TextMeasurer& textMeasurer;
    // The program folder, with its trailing separator (see ResolveAppDir).
    QString appDir;
    // Ends the run: the host leaves its message loop.
    std::function<void()> terminate;
};

// What "Verlauf …" shows: the chosen project's harvest runs, and what changed between
// two of them.
struct HistoryPanel {
    QString project; // whose runs these are
    std::vector<HistoryRun> runs; // oldest first, with found and new filled in
    qint64 runA = 0; // the earlier run of the comparison; 0 before one is made
    qint64 runB = 0; // the later run of the comparison
    // The two runs the dialog compares first: the last two of the checked source, else
    // the last two of all; 0 with fewer runs.
    qint64 firstA = 0;
    qint64 firstB = 0;
    // Said beside the comparison when its two runs are of different sources; else empty.
    QString note;
    QStringList fresh; // in run B, not in run A
    QStringList gone; // in run A, not in run B
};

// The main window: every control as a model, one handler per event. The handlers run
// to their end on the one thread; an AppError that leaves a handler is shown in the
// error box by Run().
class TForm1 {
public:
    using Handler = void (TForm1::*)();

    TForm1(Settings settings, FormHost host);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Runs a handler as a click or a start-up step does: an error ends it and is shown.
    void Run(Handler handler);
    // The same guard for a handler of another window, such as the feed window's refresh.
    void Run(const std::function<void()>& handler);
    // A click on a radio button: its handler runs only when it was not checked.
    void Check(RadioButtonModel& source);

    QString AppTitle;
    QString AppDir;

    // The controls, in the order the window declares them.
    FormModel Form1;
    PageControlModel PageControl1;
    TabSheetModel TabSheet1{QStringLiteral("Quellen")};
    TabSheetModel TabSheet2{QStringLiteral("Ergebnisse")};
    ComboBoxModel Projekte;
    TextBoxModel Memo1{TextBoxModel::ScrollBars::Both};
    TextBoxModel Memo2{TextBoxModel::ScrollBars::None};
    ButtonModel Button1{QStringLiteral("Vorschläge")};
    ButtonModel Button2{QStringLiteral("Speichern")};
    TabSheetModel TabSheet3{QStringLiteral("TMP"), false};
    TextBoxModel Memo3{TextBoxModel::ScrollBars::None};
    ButtonModel Button3{QStringLiteral("Laden")};
    ButtonModel Button4{QStringLiteral("Löschen")};
    PageControlModel PageControl2;
    TabSheetModel Suchvorschläge{QStringLiteral("Suchvorschläge")};
    TextBoxModel Memo4{TextBoxModel::ScrollBars::None};
    HttpClient IdHTTP1;
    ButtonModel Button5{QStringLiteral("Fragen")};
    MenuItemModel PopupMenu1;
    MenuItemModel bertrag1{QStringLiteral("Übertrag")};
    CaptionedModel RadioGroup1{QStringLiteral("Quellen")};
    RadioButtonModel Google{QStringLiteral("Google")};
    RadioButtonModel Bing{QStringLiteral("Bing")};
    // Harvests YouTube's suggestions, for video titles, into vorschlaege_youtube_NAME.txt.
    RadioButtonModel YouTube { QStringLiteral("YouTube") };
    // Harvests Amazon's suggestions (amazon.de), for product names, into vorschlaege_amazon_NAME.txt.
    RadioButtonModel Amazon { QStringLiteral("Amazon") };
    ButtonModel Button6{QStringLiteral("Städte")};
    MenuItemModel MainMenu1;
    MenuItemModel Programm1{QStringLiteral("Programm")};
    MenuItemModel Beenden1{QStringLiteral("Beenden")};
    // Deletes the chosen project's keyword file, suggestion files, exports and list entry.
    MenuItemModel ProjektLoeschen1{QStringLiteral("Projekt löschen …")};
    MenuItemModel Ergebnisse1{QStringLiteral("Ergebnisse")};
    MenuItemModel Speichernunter1{QStringLiteral("Speichern unter ... ")};
    SaveDialogModel SaveTextFileDialog1;
    RadioButtonModel gutefrage;
    TabSheetModel TabSheet4;
    StringGridModel StringGrid1;
    MenuItemModel Export1; // the export submenu, captioned with the question site's name
    MenuItemModel CSV1{QStringLiteral("CSV")};
    MenuItemModel XLS1{QStringLiteral("html")};
    MenuItemModel GridXLSX1{QStringLiteral("xlsx")}; // writes the grid as an Excel workbook
    // Writes the suggestion list as an Excel workbook.
    MenuItemModel XLSX1{QStringLiteral("Excel-Datei (.xlsx)")};
    // The page beside the suggestions that draws them as a wheel of question groups.
    TabSheetModel Übersicht{QStringLiteral("Übersicht")};
    // The groups the page "Übersicht" shows, made from the suggestion list by RefreshOverview.
    OverviewModel Overview1;
    // The submenu of "Ergebnisse" with the overview's exports below.
    MenuItemModel bersicht1{QStringLiteral("Übersicht")};
    MenuItemModel OverviewPNG1{QStringLiteral("Bild (.png)")}; // saves the wheel as a PNG image
    MenuItemModel OverviewSVG1{QStringLiteral("Vektorgrafik (.svg)")}; // saves the wheel as SVG
    MenuItemModel OverviewCSV1{QStringLiteral("CSV")}; // saves the groups as rows group;suggestion
    // Saves the groups as an Excel workbook: a sheet per group and one with all.
    MenuItemModel OverviewXLSX1{QStringLiteral("Excel-Datei (.xlsx)")};
    // Asks where an export of the overview goes; its file type follows the export.
    SaveDialogModel SaveOverviewDialog1;
    // "Quelle:" on the page "Übersicht": the suggestions of every source ("Alle") or of one.
    ComboBoxModel UebersichtQuelle1;
    // The page beside the overview that shows the suggestions as rows to filter and sort.
    TabSheetModel Tabelle { QStringLiteral("Tabelle") };
    // The rows of the page "Tabelle", made from the suggestion list by RefreshTable.
    ResultTableModel Tabelle1;
    // "Quelle:" above the table: "Alle" (every source of the project joined, the
    // default) or one source's rows; its list offers the sources the project has data of.
    ComboBoxModel TabelleQuelle1;
    // Writes the table's shown rows as a CSV file (UTF-8).
    MenuItemModel TabelleCSV1 { QStringLiteral("Als CSV exportieren …") };
    // Writes the same with ";" between the fields, which a German Excel opens in columns.
    MenuItemModel TabelleCSVExcel1 { QStringLiteral("Als CSV für Excel exportieren …") };
    // Writes the table's shown rows as an Excel workbook.
    MenuItemModel TabelleXLSX1 { QStringLiteral("Als Excel-Datei exportieren …") };
    // Asks where an export of the table goes; its file type follows the export.
    SaveDialogModel SaveTableDialog1;
    // Opens the chosen project's harvest runs, to see what is new and what is gone.
    MenuItemModel Verlauf1 { QStringLiteral("Verlauf …") };
    // The runs "Verlauf …" shows and the two it compares, filled by Verlauf1Click.
    HistoryPanel Verlauf;
    // Writes what is new and gone between the two compared runs as a CSV file (UTF-8).
    MenuItemModel VerlaufCSV1 { QStringLiteral("Als CSV exportieren …") };
    // Writes the same as an Excel workbook.
    MenuItemModel VerlaufXLSX1 { QStringLiteral("Als Excel-Datei exportieren …") };
    // Asks where an export of the comparison goes; its file type follows the export.
    SaveDialogModel SaveHistoryDialog1;
    MenuItemModel Erweitern1{QStringLiteral("Erweitern")}; // the menu of the expansions below
    // Expands every keyword by each letter and digit, then harvests.
    MenuItemModel Alphabet1{QStringLiteral("Alphabet (a–z, ä, ö, ü, 0–9)")};
    // Expands every keyword by the prepositions of praepositionen.txt, then harvests.
    MenuItemModel Praepositionen1{QStringLiteral("Präpositionen")};
    // Expands every keyword by the comparison words of vergleiche.txt, then harvests.
    MenuItemModel Vergleiche1{QStringLiteral("Vergleiche")};
    // Opens the dialog of language, market and pacing of the requests.
    MenuItemModel Einstellungen1{QStringLiteral("Einstellungen")};
    MenuItemModel Hilfe1{QStringLiteral("Hilfe")}; // the help menu
    MenuItemModel berTarnel1{QStringLiteral("Über Tarnel")}; // opens the about box
    // The status bar under the pages: what the last file action did and where.
    EditModel StatusBar1;
    // The about box's text, written by berTarnel1Click for the host to show.
    QString AboutText;

    // The application-wide mouse cursor.
    CursorModel ScreenCursor;
    // The hidden feed window, created right after this window.
    std::unique_ptr<Trss_reader> rss_reader;

    // Handlers.
    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    // Google, YouTube and Amazon: every expansion by a word list is open.
    void GoogleClick();
    void BingClick();
    void gutefrageClick();
    void bertrag1Click();
    void Beenden1Click();
    void ProjektLoeschen1Click();
    // Whether the program may end: asks "Änderungen am Projekt NAME speichern?" (Enter
    // saves, Escape cancels) when the keyword list holds what its file lacks, or, for an
    // expanded list, which list to save; saves as "Speichern" does. False when the user
    // cancels or the save does not happen; an AppError when the save fails. The window's
    // close button and "Beenden" ask it, inside Run().
    bool CloseQuery();
    void Speichernunter1Click();
    void CSV1Click();
    void XLS1Click();
    void GridXLSX1Click();
    void XLSX1Click();
    void berTarnel1Click();
    void Alphabet1Click();
    void Praepositionen1Click();
    void Vergleiche1Click();
    void OverviewPNG1Click();
    void OverviewSVG1Click();
    void OverviewCSV1Click();
    void OverviewXLSX1Click();
    void TabelleCSV1Click();
    void TabelleCSVExcel1Click();
    void TabelleXLSX1Click();
    // Reads the project's runs from the history into Verlauf; the host then shows them.
    void Verlauf1Click();
    void VerlaufCSV1Click();
    void VerlaufXLSX1Click();
    // Compares two runs of Verlauf: what run B brought that run A lacked, and what
    // run A had that run B lacks. An AppError for a run that is not listed.
    void CompareRuns(qint64 runA, qint64 runB);

    // Groups the suggestion list anew into Overview1: by the words of the question-word,
    // preposition and comparison files as they are now (built-in words where the last
    // two are missing). The page calls it when it is shown and while it is on top.
    void RefreshOverview();
    // Makes the rows of Tabelle1 anew for the source chosen in TabelleQuelle1: the
    // suggestion list with what the last harvest learnt of its lines for the list's
    // source, the latest recorded run (else the suggestion file) for the others, joined
    // into one row per suggestion for "Alle", each with its group. The page calls it
    // when it is shown.
    void RefreshTable();
    // Keeps what a harvest learnt of the suggestions now in the list, for the table;
    // replaces what an earlier harvest left.
    void KeepHarvestFacts(HarvestFacts facts) { harvestFacts_ = std::move(facts); }
    // Writes the run of the harvest that just ended, with the suggestions of the kept
    // facts, into the history; marks the facts with their first sighting and tells the
    // status bar "312 gefunden, 27 neu seit 12.12.2026". `lastKeyword` is shown should
    // the history make the user wait. Returns why the run could not be recorded (the
    // history's German message), empty when it was.
    QString RecordHarvest(HistoryRun run, int lastIndex, const QString& lastKeyword);
    // Asks the question before a large round of a deeper harvest; true on "Ja".
    bool AskRound(const QString& question) { return Ask(question) == Answer::Yes; }
    // The expansion of the harvest that runs now ("fragen", "alphabet", ...), empty for
    // the plain keyword list.
    const QString& expansionOfHarvest() const { return harvestExpansion_; }

    // Helpers of the window.
    void KillDuplicates(TextList& s);
    void grdColWidth(StringGridModel& grd, quint16 min);
    void SaveToCSV(StringGridModel& grid, const QString& filename);
    void SGridToHtml(StringGridModel& SG, TextBoxModel& Dest);

    // Where the harvests report their steps and learn of a cancel; the host installs its
    // own after creating the window, which starts with one that shows nothing. The
    // progress must outlive the window or be replaced first.
    void setWorkProgress(WorkProgress& progress);
    // Who draws the overview's picture files; it must outlive the window. Without one the
    // picture exports end with an error.
    void setPictureWriter(const OverviewPictureWriter& writer) { pictureWriter_ = &writer; }
    WorkProgress& workProgress() { return *progress_; }
    // Where the time of a harvest run comes from; the host may fix it (the driver's
    // tests do). The default is the system clock, in UTC.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    QDateTime now() const { return clock_(); }

    const Settings& settings() const { return settings_; }
    // The user's choices of "Einstellungen", as read at start or last stored.
    const UserSettings& userSettings() const { return userSettings_; }
    // What OK in "Einstellungen" does: checks the choices (an AppError with the German
    // reason stores nothing), takes them for this run and writes them to the settings file
    // (an AppError when it cannot be written; the choices still hold for the run).
    void StoreUserSettings(const UserSettings& settings);
    // Hands the chosen proxies to both network clients, which starts a new run of each:
    // a proxy left out before is taken again. Every harvest starts with it, and the feed
    // window's downloads follow the choice once it is stored.
    void ApplyProxyChoice();
    // The settings file in the program folder.
    QString UserSettingsFile() const;
    // The folder of the project files, with its trailing separator.
    QString ProjectsDir() const;

private:
    void showError(const QString& message);
    // The same with the information icon, for news that is no failure.
    void showNotice(const QString& message);
    // A question box titled like the error box, with "Ja" and "Nein" ("Nein" for Enter).
    Answer Ask(const QString& text);
    Answer Ask(const Question& question);
    // Whether a file chosen in a save dialog may be written: a new one may; an existing
    // one only when the user answers "Ja" to "Die Datei NAME existiert bereits. Ersetzen?",
    // or, when an empty list would replace it, to "Die Liste ist leer. Die Datei NAME
    // durch eine leere Datei ersetzen?".
    bool MayReplace(const QString& file, bool byEmptyList = false);
    // Whether the keyword list holds what the project's keyword file lacks (before a load
    // or save: whether it differs from what the start put there).
    bool KeywordsChanged() const { return keywords_.changed(Memo1.text()); }
    // Saves the keyword list as project `name`, as "Speichern" does: an expanded list
    // first asks which list to save. False when the user cancelled or refused to replace
    // a file; an AppError when writing fails.
    bool SaveKeywords(const QString& name);
    // Writes `text` as the keyword file of `name` and records the name in the project
    // list, only after the file is written; asks before replacing the file of a project
    // that is not the current one, or a file by an empty list.
    bool WriteProject(const QString& name, const QString& text);
    // Before the keyword list is replaced or the program ends with changes in it: asks
    // whether to save them as project `owner` and does. False when the user cancelled
    // or the save did not happen.
    bool MayDropKeywords(const QString& owner);
    // An expansion with the caption `caption` turned the keyword list `before` into the
    // list it holds now.
    void KeywordsExpanded(const QString& before, const QString& caption);
    // Tells in the status bar that `done` happened to `file`, which holds `lines` lines.
    void ShowDone(const QString& done, const QString& file, qsizetype lines);
    // The two jobs of "Fragen" and "Städte": multiplying the keyword list with a word
    // file (a suggestion source checked) or harvesting questions (question site checked).
    // The expansions of "Erweitern" do the same with the word after the keyword.
    // `expansion` names it in the history ("fragen", "staedte", "alphabet", ...).
    // `caption` names it in the question which list to save ("Fragen").
    void ExpandKeywords(const QString& expansion, const QString& caption, const QString& wordFile,
        WordPlace place = WordPlace::BeforeKeyword);
    void ExpandKeywords(const QString& expansion, const QString& caption, const QStringList& words, WordPlace place);
    // Enables or disables every expansion by a word list: "Fragen" and "Erweitern"'s items.
    void SetWordExpansionsEnabled(bool enabled);
    // Enables "Vorschläge" and "Erweitern"'s items again, or (question site checked)
    // disables them with a tooltip that says why; run after SetWordExpansionsEnabled.
    void SetSuggestionHarvestsEnabled(bool enabled);
    // A source button of the suggestion harvests with its service and the prefix of the
    // file its harvest is kept in.
    struct SuggestionChoice {
        const RadioButtonModel* button;
        SuggestionService service;
        const QString* filePrefix;
    };
    // The suggestion source checked now; none with the question site checked.
    std::optional<SuggestionChoice> CheckedSuggestionSource() const;
    // The prefix of the files named after the suggestion list's source
    // ("vorschlaege_google_"): the source of this run's last harvest, else the checked
    // one, else (question site checked) "vorschlaege_".
    QString SuggestionFilePrefix() const;
    // Reads the settings file at start; broken entries keep their defaults and are named
    // in the error box.
    void LoadUserSettings();
    void HarvestQuestions();
    // Groups the list anew and asks where an overview export goes, proposing
    // projekte/uebersicht_<project><extension>; empty when the user cancelled.
    QString AskOverviewFile(const QString& extension, const QString& fileType);
    // Asks for the file and has the host's picture writer draw the wheel into it; an
    // AppError when the host gave no writer.
    using PictureFormat = void (OverviewPictureWriter::*)(const QuestionOverview&, const QString&) const;
    void ExportOverviewPicture(const QString& extension, const QString& fileType, PictureFormat write);
    void HarvestCityQuestions();
    // Whether there is a city file for "Städte": when it is missing, asks whether the
    // shipped list may become it, and writes it on "Ja".
    bool HaveCityFile();
    // Asks in `dialog` where an export of type fileType ("CSV-Datei (*.csv)") goes,
    // proposing `proposed` in the projects folder, and whether an existing file may be
    // replaced; empty when the user cancelled or refused.
    QString AskExportFile(SaveDialogModel& dialog, const QString& proposed, const QString& fileType);
    // Writes the rows (the header first) as a CSV file for spreadsheets and tells the
    // status bar: the overview's and the table's CSV exports; ";" between the fields for
    // a German Excel, which reads a double-clicked file in columns only so.
    void ExportCsvRows(const QString& file, const QList<QStringList>& rows, QChar separator = u',');
    // Writes the sheets as a workbook, tells the status bar ("Exportiert", `lines`) and,
    // when cells had to be cut to fit, says which in a notice: every workbook export.
    void ExportWorkbook(const QString& file, const QList<XlsxSheet>& sheets, qsizetype lines);
    // Asks where a table export goes, proposing projekte/tabelle_<project><extension>;
    // empty when the user cancelled.
    QString AskTableFile(const QString& extension, const QString& fileType);
    // The rows of each source the project has data of, in the fixed order (Google, Bing,
    // YouTube, Amazon): for the suggestion list's source (the last harvest's of this
    // run, else the checked one) the list when it holds text, its lines with what the
    // harvest learnt, else what the latest recorded run knows of them; for the others
    // (and the list's source while the list is empty, as after a start) the latest
    // recorded run that found something, else the suggestion file. No groups yet.
    std::vector<SourceRows> ProjectSources();
    // What the history and the suggestion files hold of the project's sources, read once
    // per change of those files (see ProjectSources); `key` names the files' state.
    struct StoredSources {
        QString key;
        std::array<std::vector<TableRow>, TableSourceCount> rows;
    };
    // What the history and the suggestion files hold of the project's sources, read anew
    // when one of those files or the project changed.
    const StoredSources& ReadStoredSources();
    // The rows `choice` asks for with the columns to show: one source's, or with "Alle"
    // every source joined (one source's when the project has data of one only; the
    // suggestion list's lines when of none). Offers the sources with data in `choice`.
    std::pair<std::vector<TableRow>, TableColumns> ChosenRows(ComboBoxModel& choice);
    // The suggestions grouped as the overview groups them, by the word files as they are now.
    QuestionOverview GroupedOverview(const QStringList& suggestions);
    // The history in the program folder, opened for one use and closed after it (a
    // damaged file is moved aside, and the user told; to only read, it is left and
    // reported, OnDamage::Report). Never kept open between uses:
    // SQLite's locks are POSIX locks, which the process loses on that file whenever
    // any of its code (a file dialog sniffing the folder's files) opens and closes it;
    // tarnel-cli would then take the idle window for gone and remove the -wal file
    // under it. A HistoryError when it cannot be used.
    History OpenHistory(History::OnDamage onDamage = History::OnDamage::SetAside);
    // How many runs of the project the history holds; 0 without a history file.
    qsizetype RunsInHistory(const QString& project);
    // The rows the comparison's exports write: the header, then the new and the gone
    // suggestions. An AppError before two runs are compared.
    QList<QStringList> ComparisonRows() const;

    Settings settings_;
    UserSettings userSettings_; // the choices of "Einstellungen"
    FormHost host_;
    // The current project, the keyword list as its file holds it, and the list before
    // an expansion.
    KeywordState keywords_;
    HarvestFacts harvestFacts_; // what the last harvest learnt of each suggestion it brought
    std::optional<StoredSources> storedSources_; // see ReadStoredSources
    QString harvestExpansion_; // see expansionOfHarvest
    QString suggestionFilePrefix_; // the file prefix of this run's last suggestion harvest
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTimeUtc(); };
    NoWorkProgress noProgress_;
    const OverviewPictureWriter* pictureWriter_ = nullptr;
    WorkProgress* progress_ = &noProgress_;
};

} // namespace tarnel
