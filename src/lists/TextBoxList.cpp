#include "lists/TextBoxList.h"

#include "lists/LineRules.h"
#include "platform/AppError.h"

#include <new>

namespace tarnel {

void TextBoxList::Clear()
{
    box_.setText(QString());
}

qsizetype TextBoxList::Count() const
{
    return box_.lineCount();
}

QString TextBoxList::Line(qsizetype i) const
{
    return LineView(i).toString();
}

QStringView TextBoxList::LineView(qsizetype i) const
{
    CheckIndex(i);
    const QStringView line = box_.line(i);
    return line.size() > MaxLineRead ? line.first(MaxLineRead) : line;
}

void TextBoxList::Add(const QString& line)
{
    const QString& text = box_.text();
    if (text.isEmpty() || text.endsWith(CrLf))
        box_.appendText(QString(line + CrLf));
    else
        box_.appendText(QString(CrLf + line));
}

void TextBoxList::Delete(qsizetype i)
{
    CheckIndex(i);
    const qsizetype start = box_.lineStart(i);
    const qsizetype length = box_.line(i).size();
    // A line followed by its break goes with the break; the last line without one
    // leaves the break in front of it, which becomes the final break.
    const bool breakFollows = start + length < box_.text().size();
    box_.replaceText(start, breakFollows ? length + 2 : length, QStringView());
}

QString TextBoxList::Text() const
{
    return box_.text();
}

void TextBoxList::SetText(const QString& text)
{
    try {
        box_.setText(WithCrLfBreaks(text));
    } catch (const std::bad_alloc&) {
        throw AppError(QStringLiteral("Text überschreitet Memo-Kapazität"));
    }
}

void TextBoxList::BeginUpdate()
{
    box_.beginUpdate();
}

void TextBoxList::EndUpdate()
{
    box_.endUpdate();
}

void TextBoxList::DeleteLines(const std::vector<bool>& remove)
{
    // The same text as deleting the flagged lines one by one: every kept line keeps
    // its break, and the last line keeps its missing one.
    const qsizetype count = Count();
    const QString& text = box_.text();
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (remove[static_cast<size_t>(i)])
            continue;
        const QStringView line = box_.line(i);
        result.append(line);
        if (box_.lineStart(i) + line.size() < text.size())
            result.append(CrLf);
    }
    box_.setText(result);
}

} // namespace tarnel
