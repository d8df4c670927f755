/*
 * Builds file loading and saving, bulk deletion, index checks and joined text on the virtual
 * methods each list kind supplies.
 */
#include "lists/TextList.h"

#include "lists/LineRules.h"
#include "lists/ListFile.h"
#include "platform/AppError.h"

namespace tarnel {

void TextList::LoadFromFile(const QString& fileName)
{
    // Read before BeginUpdate, so a read that throws leaves the lines and the update state
    // untouched.
    const QString text = ReadListFile(fileName);
    BeginUpdate();
    try {
        SetText(text);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TextList::SaveToFile(const QString& fileName, ListFileEncoding encoding) const
{
    WriteListFile(fileName, Text(), encoding);
}

void TextList::DeleteLines(const std::vector<bool>& remove)
{
    for (auto i = static_cast<qsizetype>(remove.size()) - 1; i >= 0; --i)
        if (remove[static_cast<size_t>(i)])
            Delete(i);
}

void TextList::CheckIndex(qsizetype i) const
{
    if (i < 0 || i >= Count())
        throw AppError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(i));
}

QString TextList::Text() const
{
    const qsizetype count = Count();
    qsizetype length = 0;
    // The 2 is the CR LF appended below.
    for (qsizetype i = 0; i < count; ++i)
        length += LineView(i).size() + 2;
    QString text;
    text.reserve(length);
    for (qsizetype i = 0; i < count; ++i) {
        text.append(LineView(i));
        text.append(CrLf);
    }
    return text;
}

QStringList LinesOf(const TextList& list)
{
    const qsizetype count = list.Count();
    QStringList lines;
    lines.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        lines.append(list.Line(i));
    return lines;
}

} // namespace tarnel
