/*
 * Converts between arbitrary text and a printable ASCII form that fits on one line. Both
 * directions work on single UTF-16 code units, and UnescapeText accepts every escape that
 * EscapeValue writes, so a value survives the round trip. A new escape has to be added to both.
 */
#include "Escapes.h"

namespace tarnel::automation {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

QString EscapeValue(QStringView value)
{
    static const char hex[] = "0123456789abcdef";
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\r': out += QStringLiteral("\\r"); continue;
        case u'\n': out += QStringLiteral("\\n"); continue;
        case u'\t': out += QStringLiteral("\\t"); continue;
        case u'\\': out += QStringLiteral("\\\\"); continue;
        default: break;
        }
        if (u >= 32 && u <= 126) {
            out += c;
            continue;
        }
        out += QStringLiteral("\\u");
        for (int shift = 12; shift >= 0; shift -= 4)
            out += QLatin1Char(hex[(u >> shift) & 0xF]);
    }
    // No escape ends in a blank, so this one is real. Only the last is replaced: two blanks at the
    // end become a blank and \s.
    if (out.endsWith(u' ')) {
        out.chop(1);
        out += QStringLiteral("\\s");
    }
    return out;
}

std::optional<QString> UnescapeText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i >= text.size())
            return std::nullopt;
        switch (text[i].unicode()) {
        case u'r': out += u'\r'; break;
        case u'n': out += u'\n'; break;
        case u't': out += u'\t'; break;
        case u's': out += u' '; break;
        case u'\\': out += u'\\'; break;
        case u'u': {
            if (text.size() - i - 1 < 4)
                return std::nullopt;
            char16_t unit = 0;
            for (int k = 1; k <= 4; ++k) {
                const int digit = hexDigit(text[i + k]);
                if (digit < 0)
                    return std::nullopt;
                unit = static_cast<char16_t>(unit * 16 + digit);
            }
            out += QChar(unit);
            // Stops on the last digit; the loop's own step moves past it.
            i += 4;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace tarnel::automation
