#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tarnel {

// What "Projekt löschen …" does with the files of a project, relative to the projects
// folder. File names of different projects overlap (project "tabelle_x"'s grid export
// "tabelle_x.csv" is also project "x"'s table export), so a file whose name also fits
// another project of the list is left alone.
struct ProjectDeletion {
    struct Kept {
        QString file;
        QString otherProject; // the first project of the list whose file it may be
    };

    QStringList deleted; // the project's files that exist and go, in ProjectFiles order
    QList<Kept> kept; // its files that exist but stay

    // Splits the existing files of project `name` by the other projects in `projects`
    // (the list's items; `name` itself among them counts for nothing). `exists` is
    // asked with a name relative to the projects folder.
    static ProjectDeletion Plan(
        const QString& name, const QStringList& projects, const std::function<bool(const QString&)>& exists);

    // The question before anything goes: the project, then the files it deletes, then
    // one line for each file it keeps.
    QString Question(const QString& name) const;
};

} // namespace tarnel
