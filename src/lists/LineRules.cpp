#include "lists/LineRules.h"

namespace tarnel {

QStringView UpToNul(QStringView text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

namespace {

// Calls piece(view) for every line of the text by the list rule.
template <typename PieceFn>
void forEachListLine(QStringView text, PieceFn piece)
{
    text = UpToNul(text);
    qsizetype start = 0;
    const qsizetype size = text.size();
    qsizetype p = 0;
    while (p < size) {
        const QChar c = text[p];
        if (c == u'\r' || c == u'\n') {
            piece(text.mid(start, p - start));
            p += (c == u'\r' && p + 1 < size && text[p + 1] == u'\n') ? 2 : 1;
            start = p;
        } else {
            ++p;
        }
    }
    if (start < size)
        piece(text.mid(start));
}

} // namespace

QStringList SplitListText(QStringView text)
{
    QStringList lines;
    forEachListLine(text, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

QString WithCrLfBreaks(QStringView text)
{
    text = UpToNul(text);
    QString result;
    result.reserve(text.size() + text.size() / 16);
    const qsizetype size = text.size();
    for (qsizetype p = 0; p < size; ++p) {
        const QChar c = text[p];
        if (c == u'\r') {
            result.append(CrLf);
            if (p + 1 < size && text[p + 1] == u'\n')
                ++p;
        } else if (c == u'\n') {
            result.append(CrLf);
        } else {
            result.append(c);
        }
    }
    return result;
}

} // namespace tarnel
