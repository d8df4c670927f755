/*
 * Sets up the main window's model and runs its handlers. Run wraps a handler in one undo step per
 * list and turns its exceptions into an error box, so a handler reports failure by throwing. The
 * constructor runs FormCreate first, because it sets the folder that the later paths are built
 * from, then reads the user settings, and only then creates the feed reader and gives it proxies
 * and progress. A change of source goes through Check, whose handlers decide which expansions and
 * harvests can be used.
 */
#include "app/Unit1.h"

#include "app/ErrorBoxText.h"
#include "app/FolderLayout.h"
#include "app/ProgramVersion.h"
#include "app/StatusText.h"
#include "lists/ComboItemList.h"
#include "lists/KillDuplicates.h"
#include "lists/PlainList.h"
#include "lists/TextBoxList.h"
#include "platform/AppError.h"
#include "platform/FileSystem.h"
#include "platform/UserSettingsFile.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace tarnel {

namespace {

// Makes everything a handler does to the four lists one undo step of each list.
class UndoStep {
public:
    explicit UndoStep(TForm1& form) : boxes_{&form.Memo1, &form.Memo2, &form.Memo3, &form.Memo4}
    {
        for (TextBoxModel* box : boxes_)
            box->beginUndoStep();
    }
    // Runs on every way out of the scope, so no list is left with an open step.
    ~UndoStep()
    {
        for (TextBoxModel* box : boxes_)
            box->endUndoStep();
    }
    // A copy would end each list's step a second time.
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

private:
    TextBoxModel* boxes_[4];
};

} // namespace

// IdHTTP1 reads the parameter that settings_ moves from, so it must be declared before settings_
// in the class: members are initialised in declaration order.
TForm1::TForm1(Settings settings, FormHost host)
    : IdHTTP1(SuggestClientOptions(settings)), settings_(std::move(settings)), host_(std::move(host))
{
    PageControl1.addPage(TabSheet1);
    PageControl1.addPage(TabSheet2);
    PageControl1.addPage(TabSheet3);
    PageControl2.addPage(Suchvorschläge);
    PageControl2.addPage(TabSheet4);
    PageControl2.addPage(Übersicht);
    PageControl2.addPage(Tabelle);
    TabSheet4.setCaption(settings_.questionSiteLabel);
    Export1.setCaption(settings_.questionSiteLabel);
    gutefrage.setCaption(settings_.questionSiteLabel + QStringLiteral(" (neue)"));
    // Set directly and not through Check, so no source handler runs during construction.
    Google.setChecked(true);
    Projekte.setEditText(QStringLiteral("Projekte"));

    // A failure in either step is shown in the host's error box and construction goes on, so the
    // host must be ready to show one by now.
    Run(&TForm1::FormCreate);
    Run(&TForm1::LoadUserSettings);
    // The lists' start texts are no user's change.
    for (TextBoxModel* box : {&Memo1, &Memo2, &Memo3, &Memo4})
        box->clearUndo();
    // Built after FormCreate, so that it starts from the text the setup left in the list.
    keywords_ = KeywordState(Memo1.text());
    rss_reader = std::make_unique<Trss_reader>(
        Trss_reader::MainWindowTargets{StringGrid1, Memo2, ScreenCursor, AppDir}, settings_);
    // LoadUserSettings only stores the settings; the clients get their proxies here, once both
    // exist.
    ApplyProxyChoice();
    setWorkProgress(noProgress_);
}

TForm1::~TForm1() = default;

// Needs rss_reader to exist. The progress is held by address here and by reference in both
// clients, so it must stay alive until another one replaces it or the form is gone.
void TForm1::setWorkProgress(WorkProgress& progress)
{
    progress_ = &progress;
    // A request that waits on the network keeps the host's window alive, and a cancel
    // ends it at once.
    IdHTTP1.setKeepAlive([&progress] { return progress.keepAlive(); });
    rss_reader->setKeepAlive([&progress] { return progress.keepAlive(); });
}

void TForm1::Run(Handler handler)
{
    Run([this, handler] { (this->*handler)(); });
}

void TForm1::Run(const std::function<void()>& handler)
{
    // Stands outside the try block, so the step is still open while an error is shown and ends
    // after that.
    const UndoStep step(*this);
    try {
        handler();
    } catch (const AppError& error) {
        showError(error.message());
    } catch (const std::exception& error) {
        showError(QString::fromLocal8Bit(error.what()));
    }
}

void TForm1::showError(const QString& message)
{
    // A handler that threw may have left the busy cursor on.
    ScreenCursor.setBusy(false);
    // An earlier success must not seem to be this action's.
    StatusBar1.setText(QString());
    host_.errorBox.showError(ProgramName, ErrorBoxText(message));
}

// Leaves the status bar alone, unlike showError: a notice does not void what the action reported
// there.
void TForm1::showNotice(const QString& message)
{
    ScreenCursor.setBusy(false);
    host_.errorBox.showNotice(ProgramName, ErrorBoxText(message));
}

Answer TForm1::Ask(const QString& text)
{
    return Ask(Question::YesNo(text));
}

Answer TForm1::Ask(const Question& question)
{
    return host_.questions.ask(ProgramName, question);
}

// Asks only when the file exists; byEmptyList changes just the wording. Any answer but Yes keeps
// the file.
bool TForm1::MayReplace(const QString& file, bool byEmptyList)
{
    if (!IsExistingFile(file))
        return true;
    const QString shown = ShownPath(file, AppDir);
    return Ask(byEmptyList ? QStringLiteral("Die Liste ist leer. Die Datei ") + shown
                       + QStringLiteral(" durch eine leere Datei ersetzen?")
                           : QStringLiteral("Die Datei ") + shown + QStringLiteral(" existiert bereits. Ersetzen?"))
        == Answer::Yes;
}

void TForm1::Check(RadioButtonModel& source)
{
    // Choosing the current source again does nothing; otherwise gutefrageClick would clear Memo2
    // once more.
    if (source.checked())
        return;
    // Buttons are told apart by address, so source must be one of these five; another one would
    // leave them all unchecked.
    for (RadioButtonModel* button : { &Google, &Bing, &YouTube, &Amazon, &gutefrage })
        button->setChecked(button == &source);
    if (&source == &Google || &source == &YouTube || &source == &Amazon)
        Run(&TForm1::GoogleClick);
    else if (&source == &Bing)
        Run(&TForm1::BingClick);
    else
        Run(&TForm1::gutefrageClick);
}

void TForm1::ShowDone(const QString& done, const QString& file, qsizetype lines)
{
    StatusBar1.setText(StatusText(done, file, AppDir, lines));
}

QString TForm1::ProjectsDir() const
{
    return AppDir + layout::ProjectsFolder + u'/';
}

void TForm1::FormCreate()
{
    AppTitle = ProgramName + u' ' + ProgramVersion;
    // File and folder names are appended to AppDir without a separator, so the host must pass it
    // with a trailing slash.
    AppDir = host_.appDir;
    Form1.setCaption(AppTitle);
    Lines(Memo1).Clear();
    Lines(Memo2).Clear();
    Lines(Memo1).SetText(QStringLiteral("Phrasen und Keywords"));
    Lines(Memo2).SetText(QStringLiteral("Quellcodes, TEMP"));
    Lines(Memo3).Clear();
    Lines(Memo4).Clear();

    if (!QFileInfo::exists(AppDir + layout::ProjectsFolder))
        QDir().mkdir(AppDir + layout::ProjectsFolder);
    const QString projectList = ProjectsDir() + layout::ProjectListFile;
    if (IsExistingFile(projectList))
        Items(Projekte).LoadFromFile(projectList);

    const QString questionWords = AppDir + layout::QuestionWordFile;
    // On a first start the default words replace the text set above and stay in the list. Once the
    // file exists, it is not written here again.
    if (!IsExistingFile(questionWords)) {
        TextBoxList keywords = Lines(Memo1);
        keywords.Clear();
        Memo1.setScrollBars(TextBoxModel::ScrollBars::Both);
        for (const QString& word : layout::DefaultQuestionWords())
            keywords.Add(word);
        keywords.SaveToFile(questionWords);
    }

    // The word lists of "Erweitern" are written without showing them; the user edits
    // them as files, like the question words.
    for (const auto& [file, words] : {std::pair{&layout::PrepositionFile, &layout::DefaultPrepositions()},
                                      std::pair{&layout::ComparisonFile, &layout::DefaultComparisons()}}) {
        // Only a missing file is written, so the user's edits survive a restart.
        if (!IsExistingFile(AppDir + *file))
            PlainList(*words).SaveToFile(AppDir + *file);
    }
}

QString TForm1::UserSettingsFile() const
{
    return AppDir + layout::SettingsFile;
}

void TForm1::LoadUserSettings()
{
    // The entries that could be read hold even when others could not; the box names those.
    const UserSettingsReading reading = ReadUserSettings(UserSettingsFile());
    // Stored before the throw, because Run only shows the message and the program goes on with
    // these values.
    userSettings_ = reading.settings;
    if (!reading.message.isEmpty())
        throw AppError(reading.message);
}

void TForm1::StoreUserSettings(const UserSettings& settings)
{
    // Refused settings throw before anything changes: those in use, the clients' proxies and the
    // file stay as they were.
    if (const QString problem = UserSettingsProblem(settings); !problem.isEmpty())
        throw AppError(problem);
    userSettings_ = settings;
    // The user has chosen the proxy anew: a broken entry of the file no longer stops requests.
    userSettings_.proxyProblem.clear();
    // Applied before the write, so the choice holds for this session even if the file cannot be
    // written.
    ApplyProxyChoice();
    WriteUserSettings(UserSettingsFile(), userSettings_);
}

void TForm1::ApplyProxyChoice()
{
    const ProxyChoice choice = ProxyChoiceOf(userSettings_);
    IdHTTP1.setProxies(choice);
    // Null until the constructor has created the reader.
    if (rss_reader)
        rss_reader->setProxies(choice);
}

void TForm1::KillDuplicates(TextList& s)
{
    // The qualifier is needed: the bare name would find this method, which would then call itself
    // without end.
    tarnel::KillDuplicates(s);
}

void TForm1::Beenden1Click()
{
    if (!CloseQuery())
        return;
    if (host_.terminate)
        host_.terminate();
}

bool TForm1::CloseQuery()
{
    // Unchanged keywords let the window close at once; MayDropKeywords decides only about changed
    // ones.
    return !KeywordsChanged() || MayDropKeywords(Projekte.editText());
}

void TForm1::bertrag1Click()
{
    TextBoxList keywords = Lines(Memo1);
    keywords.Clear();
    keywords.SetText(Lines(Memo4).Text());
    // The suggestions are a list of their own now, no expansion of the keywords.
    keywords_.replaced();
}

void TForm1::SetWordExpansionsEnabled(bool enabled)
{
    for (CaptionedModel* control : {&Button5, &Alphabet1, &Praepositionen1, &Vergleiche1})
        control->setEnabled(enabled);
}

void TForm1::SetSuggestionHarvestsEnabled(bool enabled)
{
    const QString why = enabled ? QString()
                                : QStringLiteral("Nur mit Google oder Bing: ") + settings_.questionSiteLabel
            + QStringLiteral(" liefert keine Suchvorschläge.");
    // Disabling covers all four controls, but enabling covers Button1 alone: the other three
    // belong to SetWordExpansionsEnabled, which keeps them off for Bing.
    for (CaptionedModel* control : { &Button1, &Alphabet1, &Praepositionen1, &Vergleiche1 }) {
        control->setHint(why);
        if (!enabled)
            control->setEnabled(false);
    }
    if (enabled)
        Button1.setEnabled(true);
}

void TForm1::GoogleClick()
{
    SetWordExpansionsEnabled(true);
    SetSuggestionHarvestsEnabled(true);
}

void TForm1::BingClick()
{
    SetWordExpansionsEnabled(false);
    SetSuggestionHarvestsEnabled(true);
}

void TForm1::gutefrageClick()
{
    Lines(Memo2).Clear();
    // "Fragen" harvests the questions; what asks for suggestions has nothing to ask.
    SetWordExpansionsEnabled(true);
    // Must follow the call above, which enables the three expansions that this one disables again.
    // Button5 is then the only one of these controls left enabled.
    SetSuggestionHarvestsEnabled(false);
}

} // namespace tarnel
