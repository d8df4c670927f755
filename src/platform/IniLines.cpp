#include "platform/IniLines.h"

namespace tarnel {

using namespace Qt::StringLiterals;

std::vector<IniLine> IniLines(const QByteArray& bytes)
{
    std::vector<IniLine> lines;
    QString section;
    int number = 0;
    for (const QByteArray& raw : bytes.split('\n')) {
        IniLine line;
        line.number = ++number;
        line.text = QString::fromUtf8(raw).trimmed();
        const QString& text = line.text;
        if (text.startsWith(u'[')) {
            // QSettings also takes a section whose "]" is missing, up to the line's end.
            const qsizetype close = text.indexOf(u']');
            section = text.sliced(1, (close < 0 ? text.size() : close) - 1).trimmed();
            if (section.compare(u"general"_s, Qt::CaseInsensitive) == 0)
                section.clear();
        } else if (const qsizetype equals = text.indexOf(u'='); equals > 0) {
            line.key = text.first(equals).trimmed();
        } else {
            // A ";" line is a comment, and so is a "#" line without "=" in the habit of INI files.
            line.junk = !text.isEmpty() && !text.startsWith(u';') && !(text.startsWith(u'#') && equals < 0);
        }
        line.section = section;
        lines.push_back(std::move(line));
    }
    return lines;
}

const IniLine* LineOfEntry(const std::vector<IniLine>& lines, const QString& section, const QString& key)
{
    const IniLine* found = nullptr;
    for (const IniLine& line : lines) {
        if (!line.key.isEmpty() && line.section == section && line.key == key)
            found = &line;
    }
    return found;
}

} // namespace tarnel
