#include "lists/LineRules.h"

#include "platform/HugePages.h"

namespace tarnel {

QStringView UpToNul(QStringView text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.first(nul);
}

namespace {

// Calls piece(view) for every line of the text by the list rule.
template <typename PieceFn> void forEachListLine(QStringView text, PieceFn piece)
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

// The length of the text once every break is CR LF: each CR without an LF behind it
// and each LF without a CR in front of it grows by one. Written without branches, as
// it runs over every character of a loaded file.
qsizetype lengthWithCrLfBreaks(QStringView text)
{
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    if (size == 0)
        return 0;
    qsizetype lone = 0;
    for (qsizetype p = 0; p + 1 < size; ++p) {
        lone += (data[p] == u'\r') & (data[p + 1] != u'\n');
        lone += (data[p + 1] == u'\n') & (data[p] != u'\r');
    }
    lone += data[size - 1] == u'\r';
    lone += data[0] == u'\n';
    return size + lone;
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
    const qsizetype size = text.size();
    QString result(lengthWithCrLfBreaks(text), Qt::Uninitialized);
    PreferHugePages(result.data(), result.size() * 2);
    const char16_t* in = text.utf16();
    auto* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype p = 0; p < size; ++p) {
        const char16_t c = in[p];
        if (c == u'\r' || c == u'\n') {
            *out++ = u'\r';
            *out++ = u'\n';
            if (c == u'\r' && p + 1 < size && in[p + 1] == u'\n')
                ++p;
        } else {
            *out++ = c;
        }
    }
    return result;
}

QString WithCrLfBreaks(const QString& text)
{
    // Most texts already break with CR LF only; they are kept without a copy.
    const QStringView kept = UpToNul(text);
    if (kept.size() == text.size() && lengthWithCrLfBreaks(text) == text.size())
        return text;
    return WithCrLfBreaks(kept);
}

bool HoldsNoText(QStringView text)
{
    return UpToNul(text).trimmed().isEmpty();
}

} // namespace tarnel
