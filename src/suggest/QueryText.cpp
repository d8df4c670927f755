/*
 * Encodes a keyword byte by byte over its UTF-8 form, so "a ü" becomes "a+%C3%BC".
 */
#include "suggest/QueryText.h"

#include <QByteArray>

namespace tarnel {

namespace {

bool IsUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

} // namespace

QString FormEncodedQuery(QStringView keyword)
{
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    const QByteArray utf8 = keyword.toUtf8();
    QString query;
    // Room for the worst case, three characters for every byte.
    query.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (c == ' ') {
            query.append(u'+');
        } else if (IsUnreserved(c)) {
            query.append(QChar::fromLatin1(c));
        } else {
            // A plain char may be negative from 0x80 up, which would index outside hex; as
            // unsigned, 0xC3 gives 12 and 3.
            const auto byte = static_cast<unsigned char>(c);
            query.append(u'%');
            query.append(QChar(hex[byte >> 4]));
            query.append(QChar(hex[byte & 0x0F]));
        }
    }
    return query;
}

} // namespace tarnel
