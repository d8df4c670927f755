#include "export/XlsxText.h"

namespace tarnel {

namespace {

// The length of an escape: "_x", four hex digits, "_".
constexpr qsizetype EscapeLength = 7;

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Whether `text` holds "_xHHHH" at `at`: an escape, if a "_" follows.
bool hexEscapeStartsAt(const QString& text, qsizetype at)
{
    if (at + EscapeLength - 1 > text.size() || text[at] != u'_' || text[at + 1] != u'x')
        return false;
    for (qsizetype i = at + 2; i < at + EscapeLength - 1; ++i)
        if (!isHexDigit(text[i]))
            return false;
    return true;
}

void appendEscape(QString& out, char16_t unit)
{
    out += u"_x";
    out += QString::number(unit, 16).toUpper().rightJustified(4, u'0');
    out += u'_';
}

} // namespace

bool IsXmlCharacterAt(const QString& text, qsizetype at)
{
    const QChar c = text[at];
    if (c.unicode() < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
        return false;
    if (c.isHighSurrogate())
        return at + 1 < text.size() && text[at + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return at > 0 && text[at - 1].isHighSurrogate();
    return true;
}

QString EncodeXlsxText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsXmlCharacterAt(text, i)) {
            appendEscape(out, text[i].unicode());
            continue;
        }
        // The "_" of "_xHHHH" is escaped when what follows starts with "_" once written:
        // a "_", or a character written as an escape (this one's, or the writer's own
        // "_x000D_" for a CR). Escaping it more often would do no harm.
        if (hexEscapeStartsAt(text, i)) {
            const qsizetype next = i + EscapeLength - 1;
            if (next < text.size()
                && (text[next] == u'_' || text[next].unicode() < 0x20 || !IsXmlCharacterAt(text, next))) {
                appendEscape(out, u'_');
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString DecodeXlsxText(const QString& text)
{
    if (!text.contains(QStringLiteral("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (hexEscapeStartsAt(text, i) && i + EscapeLength - 1 < text.size() && text[i + EscapeLength - 1] == u'_') {
            out += QChar(static_cast<char16_t>(text.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += EscapeLength - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace tarnel
