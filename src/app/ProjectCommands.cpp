#include "app/Unit1.h"

#include "app/FolderLayout.h"
#include "app/StatusText.h"
#include "lists/ComboItemList.h"
#include "lists/TextBoxList.h"
#include "platform/AppError.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tarnel {

namespace {

QString KeywordFile(const TForm1& form)
{
    return form.ProjectsDir() + form.Projekte.editText() + layout::KeywordFileSuffix;
}

// A project name becomes part of file names in the projects folder, so one that leads
// out of it (an absolute path, a ".." part) or holds a control character is refused
// before anything is written or deleted. A name leading into a folder below is fine.
void CheckProjectName(const QString& name)
{
    const bool outside = name.startsWith(u'/') || name.split(u'/').contains(QStringLiteral(".."));
    const bool control
        = std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (outside || control)
        throw AppError(QStringLiteral("Ungültiger Projektname: ") + name);
}

// "1 Datei", "3 Dateien".
QString Counted(qsizetype count, QStringView one, QStringView many)
{
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

} // namespace

// "Speichern": records the project name and writes the keyword list under it. The name
// is used exactly as typed, so it may be empty or lead into a folder below. The keyword
// file of a project not loaded or saved in this run is replaced only after a question.
void TForm1::Button2Click()
{
    const QString name = Projekte.editText();
    CheckProjectName(name);
    // Another project of that name is not replaced without a question.
    const QString keywordFile = KeywordFile(*this);
    if (!projectsOfThisRun_.contains(name) && IsExistingFile(keywordFile)
        && Ask(QStringLiteral("Das Projekt ") + name + QStringLiteral(" gibt es schon. Überschreiben?")) != Answer::Yes)
        return;

    Lines(Memo3).Clear();
    Memo3.setScrollBars(TextBoxModel::ScrollBars::Both);
    if (!QFileInfo::exists(AppDir + layout::ProjectsFolder))
        QDir().mkdir(AppDir + layout::ProjectsFolder);

    ComboItemList projects = Items(Projekte);
    projects.Add(Projekte.editText());
    projects.BeginUpdate();
    KillDuplicates(projects);
    projects.EndUpdate();
    projects.SaveToFile(ProjectsDir() + layout::ProjectListFile);

    Lines(Memo1).SaveToFile(keywordFile);
    projectsOfThisRun_.insert(name);
    keywordsAsStored_ = Memo1.text();
    ShowDone(QStringLiteral("Gespeichert"), keywordFile, Memo1.lineCount());
}

// "Laden": a name without a keyword file loads nothing; only the status bar says so.
void TForm1::Button3Click()
{
    const QString file = KeywordFile(*this);
    if (!IsExistingFile(file)) {
        // Not an error, but the user should see why the list stayed as it was.
        StatusBar1.setText(QStringLiteral("Nicht gefunden: ") + ShownPath(file, AppDir));
        return;
    }
    Lines(Memo1).LoadFromFile(file);
    projectsOfThisRun_.insert(Projekte.editText());
    keywordsAsStored_ = Memo1.text();
    ShowDone(QStringLiteral("Geladen"), file, Memo1.lineCount());
}

// "Löschen": empties the keyword list and the work list; no file is touched.
void TForm1::Button4Click()
{
    Lines(Memo1).Clear();
    Lines(Memo2).Clear();
    StatusBar1.setText(QStringLiteral("Gelöscht: Keywords und Arbeitsliste (Strg+Z in der Liste holt sie zurück)"));
}

// "Projekt löschen …": after a question, deletes the project's files in the projects
// folder and its line of the project list; after a second one, its runs in the history.
// The lists in the window stay as they are.
void TForm1::ProjektLoeschen1Click()
{
    const QString name = Projekte.editText();
    CheckProjectName(name);
    QStringList existing;
    for (const QString& file : layout::ProjectFiles(name)) {
        if (IsExistingFile(ProjectsDir() + file))
            existing.append(ProjectsDir() + file);
    }
    const bool listed = Projekte.items().contains(name);
    const qsizetype runs = RunsInHistory(name);
    if (existing.isEmpty() && !listed && runs == 0) {
        StatusBar1.setText(QStringLiteral("Nicht gefunden: ") + ShownPath(KeywordFile(*this), AppDir));
        return;
    }
    const bool files = !existing.isEmpty() || listed;
    if (files && Ask(QStringLiteral("Projekt ") + name + QStringLiteral(" mit seinen Dateien löschen?")) != Answer::Yes)
        return;

    if (listed) {
        ComboItemList projects = Items(Projekte);
        for (qsizetype i = projects.Count() - 1; i >= 0; --i) {
            if (projects.Line(i) == name)
                projects.Delete(i);
        }
        projects.SaveToFile(ProjectsDir() + layout::ProjectListFile);
    }
    for (const QString& file : existing)
        RemoveFile(file);
    projectsOfThisRun_.remove(name);
    QString done;
    if (files)
        done = QStringLiteral("Gelöscht: Projekt ") + name + QStringLiteral(" (")
            + Counted(existing.size(), u"Datei", u"Dateien") + u')';

    // The history is the record of every harvest: it goes only when the user says so.
    if (runs > 0
        && Ask(QStringLiteral("Auch den Verlauf des Projekts ") + name + QStringLiteral(" löschen (")
               + Counted(runs, u"Lauf", u"Läufe") + QStringLiteral(")?"))
            == Answer::Yes) {
        OpenHistory().deleteProject(name);
        if (files)
            done += QStringLiteral(", Verlauf gelöscht");
        else
            done = QStringLiteral("Gelöscht: Verlauf des Projekts ") + name + QStringLiteral(" (")
                + Counted(runs, u"Lauf", u"Läufe") + u')';
    }
    if (!done.isEmpty())
        StatusBar1.setText(done);
}

qsizetype TForm1::RunsInHistory(const QString& project)
{
    // Without a history file there is nothing to ask about, and none is made for it.
    if (!QFileInfo::exists(AppDir + layout::HistoryFile))
        return 0;
    // A history that cannot be read is left as it is; the project's files still go.
    try {
        return static_cast<qsizetype>(OpenHistory().runs(project).size());
    } catch (const HistoryError&) {
        return 0;
    }
}

} // namespace tarnel
