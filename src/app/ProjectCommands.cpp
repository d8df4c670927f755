#include "app/Unit1.h"

#include "app/FolderLayout.h"
#include "app/ProjectName.h"
#include "app/StatusText.h"
#include "lists/ComboItemList.h"
#include "lists/LineRules.h"
#include "lists/TextBoxList.h"
#include "platform/AppError.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tarnel {

namespace {

QString KeywordFileOf(const TForm1& form, const QString& name)
{
    return form.ProjectsDir() + name + layout::KeywordFileSuffix;
}

// "die mit „Fragen“ erweiterte Liste (90 Zeilen)": which list the box asks about.
QString WhichListText(const QString& caption, qsizetype lines, const QString& name)
{
    return QStringLiteral("Die Keyword-Liste ist die mit „%1“ erweiterte Liste (%2 %3). Welche Liste soll als Projekt "
                          "%4 gespeichert werden?")
        .arg(caption, QString::number(lines), lines == 1 ? QStringLiteral("Zeile") : QStringLiteral("Zeilen"), name);
}

} // namespace

// "Speichern": writes the keyword list under the project name, used exactly as typed, so
// it may be empty or lead into a folder below.
void TForm1::Button2Click()
{
    SaveKeywords(Projekte.editText());
}

bool TForm1::SaveKeywords(const QString& name)
{
    CheckProjectName(name);
    const QString text = Memo1.text();
    if (!keywords_.isExpanded(text)) {
        if (!WriteProject(name, text))
            return false;
        keywords_.stored(name, text);
        return true;
    }
    // The multiplied list is the harvest's input, not the project's keywords: the user
    // says which one the file gets, and Enter keeps the project's own.
    const Answer answer = Ask(Question::WhichList(WhichListText(keywords_.expansionCaption(), Memo1.lineCount(), name)));
    if (answer == Answer::Cancel)
        return false;
    const bool expanded = answer == Answer::Expanded;
    if (!WriteProject(name, expanded ? text : keywords_.original()))
        return false;
    if (expanded)
        keywords_.stored(name, text);
    else
        keywords_.storedOriginal(name);
    return true;
}

bool TForm1::WriteProject(const QString& name, const QString& text)
{
    const QString keywordFile = KeywordFileOf(*this, name);
    // Nothing replaced by nothing, and no other project replaced unasked.
    if (HoldsNoText(text)) {
        if (!MayReplace(keywordFile, true))
            return false;
    } else if (!keywords_.isCurrent(name) && IsExistingFile(keywordFile)
        && Ask(QStringLiteral("Das Projekt ") + name + QStringLiteral(" gibt es schon. Überschreiben?")) != Answer::Yes) {
        return false;
    }

    Lines(Memo3).Clear();
    Memo3.setScrollBars(TextBoxModel::ScrollBars::Both);
    if (!QFileInfo::exists(AppDir + layout::ProjectsFolder))
        QDir().mkdir(AppDir + layout::ProjectsFolder);

    // The keyword file first: a name whose file cannot be written is not listed.
    TextBoxModel keywords;
    keywords.setText(text);
    Lines(keywords).SaveToFile(keywordFile);

    ComboItemList projects = Items(Projekte);
    projects.Add(name);
    projects.BeginUpdate();
    KillDuplicates(projects);
    projects.EndUpdate();
    projects.SaveToFile(ProjectsDir() + layout::ProjectListFile);

    ShowDone(QStringLiteral("Gespeichert"), keywordFile, keywords.lineCount());
    return true;
}

bool TForm1::MayDropKeywords(const QString& owner)
{
    // An empty list holds nothing to lose.
    if (HoldsNoText(Memo1.text()))
        return true;
    // An expanded list has its own question, whose "Abbrechen" keeps everything.
    if (keywords_.isExpanded(Memo1.text()))
        return SaveKeywords(owner);
    const Answer answer
        = Ask(Question::SaveChanges(QStringLiteral("Änderungen am Projekt ") + owner + QStringLiteral(" speichern?")));
    if (answer == Answer::Cancel)
        return false;
    // A save that fails throws past the end; one that does not happen keeps the list:
    // either way nothing is lost.
    return answer == Answer::No || SaveKeywords(owner);
}

// "Laden": a name without a keyword file loads nothing; only the status bar says so.
// Unsaved keywords are asked about before they are replaced.
void TForm1::Button3Click()
{
    const QString name = Projekte.editText();
    const QString file = KeywordFileOf(*this, name);
    if (!IsExistingFile(file)) {
        // Not an error, but the user should see why the list stayed as it was.
        StatusBar1.setText(QStringLiteral("Nicht gefunden: ") + ShownPath(file, AppDir));
        return;
    }
    // A file that cannot be read changes nothing and asks nothing.
    const QString text = ReadListFile(file);
    // The changes belong to the project loaded or saved last; before any, to the name
    // typed (saving there asks before it replaces the file about to be loaded).
    if (KeywordsChanged() && !MayDropKeywords(keywords_.currentProject().value_or(name)))
        return;
    Lines(Memo1).SetText(text);
    keywords_.stored(name, Memo1.text());
    ShowDone(QStringLiteral("Geladen"), file, Memo1.lineCount());
}

// "Löschen": empties the keyword list and the work list; no file is touched.
void TForm1::Button4Click()
{
    Lines(Memo1).Clear();
    Lines(Memo2).Clear();
    keywords_.replaced();
    StatusBar1.setText(QStringLiteral("Gelöscht: Keywords und Arbeitsliste (Strg+Z in der Liste holt sie zurück)"));
}

} // namespace tarnel
