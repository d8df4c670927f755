#include "app/ProjectDeletion.h"

#include "app/FolderLayout.h"
#include "app/ProjectName.h"
#include "app/StatusText.h"
#include "app/Unit1.h"
#include "lists/ComboItemList.h"
#include "platform/FileSystem.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace tarnel {

namespace {

// "1 Datei", "3 Dateien".
QString Counted(qsizetype count, QStringView one, QStringView many)
{
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

} // namespace

ProjectDeletion ProjectDeletion::Plan(
    const QString& name, const QStringList& projects, const std::function<bool(const QString&)>& exists)
{
    // The file names of every other listed project, each worked out once.
    QList<std::pair<QString, QStringList>> others;
    for (const QString& project : projects) {
        if (project != name
            && !std::any_of(others.cbegin(), others.cend(), [&](const auto& other) { return other.first == project; }))
            others.append({ project, layout::ProjectFiles(project) });
    }
    ProjectDeletion plan;
    for (const QString& file : layout::ProjectFiles(name)) {
        if (!exists(file))
            continue;
        const auto owner = std::find_if(
            others.cbegin(), others.cend(), [&](const auto& other) { return other.second.contains(file); });
        if (owner == others.cend())
            plan.deleted.append(file);
        else
            plan.kept.append({ file, owner->first });
    }
    return plan;
}

QString ProjectDeletion::Question(const QString& name) const
{
    QString text = QStringLiteral("Projekt ") + name + QStringLiteral(" mit seinen Dateien löschen?");
    if (!deleted.isEmpty())
        text += QStringLiteral("\n\n") + deleted.join(u'\n');
    if (!kept.isEmpty())
        text += QStringLiteral("\n");
    for (const Kept& file : kept) {
        text += u'\n' + file.file + QStringLiteral(" gehört vielleicht zum Projekt ") + file.otherProject
            + QStringLiteral(" und bleibt.");
    }
    return text;
}

// "Projekt löschen …": after a question, deletes the project's files in the projects
// folder and its line of the project list; after a second one, its runs in the history.
// A file whose name fits another listed project too stays. The lists in the window stay
// as they are.
void TForm1::ProjektLoeschen1Click()
{
    const QString name = Projekte.editText();
    CheckProjectName(name);
    const ProjectDeletion plan = ProjectDeletion::Plan(
        name, Projekte.items(), [this](const QString& file) { return IsExistingFile(ProjectsDir() + file); });
    const bool listed = Projekte.items().contains(name);
    const qsizetype runs = RunsInHistory(name);
    if (plan.deleted.isEmpty() && !listed && runs == 0) {
        StatusBar1.setText(
            QStringLiteral("Nicht gefunden: ") + ShownPath(ProjectsDir() + name + layout::KeywordFileSuffix, AppDir));
        return;
    }
    const bool files = !plan.deleted.isEmpty() || listed;
    if (files && Ask(plan.Question(name)) != Answer::Yes)
        return;

    if (listed) {
        ComboItemList projects = Items(Projekte);
        for (qsizetype i = projects.Count() - 1; i >= 0; --i) {
            if (projects.Line(i) == name)
                projects.Delete(i);
        }
        projects.SaveToFile(ProjectsDir() + layout::ProjectListFile);
    }
    for (const QString& file : plan.deleted)
        RemoveFile(ProjectsDir() + file);
    keywords_.forget(name);
    QString done;
    if (files)
        done = QStringLiteral("Gelöscht: Projekt ") + name + QStringLiteral(" (")
            + Counted(plan.deleted.size(), u"Datei", u"Dateien") + u')';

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
        return static_cast<qsizetype>(OpenHistory(History::OnDamage::Report).runs(project).size());
    } catch (const HistoryError&) {
        return 0;
    }
}

} // namespace tarnel
