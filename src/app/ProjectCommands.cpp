#include "app/Unit1.h"

#include "app/FolderLayout.h"
#include "app/StatusText.h"
#include "lists/ComboItemList.h"
#include "lists/TextBoxList.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFileInfo>

namespace tarnel {

namespace {

QString KeywordFile(const TForm1& form)
{
    return form.ProjectsDir() + form.Projekte.editText() + layout::KeywordFileSuffix;
}

} // namespace

// "Speichern": records the project name and writes the keyword list under it. The name
// is used exactly as typed, so it may be empty or lead into a folder below.
void TForm1::Button2Click()
{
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

    const QString keywordFile = KeywordFile(*this);
    Lines(Memo1).SaveToFile(keywordFile);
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
    ShowDone(QStringLiteral("Geladen"), file, Memo1.lineCount());
}

// "Löschen": empties the keyword list and the work list; no file is touched.
void TForm1::Button4Click()
{
    Lines(Memo1).Clear();
    Lines(Memo2).Clear();
    StatusBar1.setText(QStringLiteral("Gelöscht: Keywords und Arbeitsliste (Strg+Z in der Liste holt sie zurück)"));
}

} // namespace tarnel
