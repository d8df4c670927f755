#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace tarnel {

// One line of an INI file as the format takes it. QSettings reads the values but knows
// no lines, and the user is told where in the file a broken entry stands.
struct IniLine {
    int number = 0; // from 1
    QString section; // the section it stands in; empty before the first and in [General]
    QString key; // the name before "=" of an entry, empty on any other line
    QString text; // the line without the blanks around it
    bool junk = false; // neither entry, section, comment nor blank: QSettings passes over it
};

// The lines of the file's bytes (UTF-8), split at LF.
std::vector<IniLine> IniLines(const QByteArray& bytes);

// The line that gives the value of `key` in `section`: the last one, as QSettings takes
// it; none when the file has no such entry.
const IniLine* LineOfEntry(const std::vector<IniLine>& lines, const QString& section, const QString& key);

} // namespace tarnel
