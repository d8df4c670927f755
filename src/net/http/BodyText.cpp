#include "net/http/BodyText.h"

#include "text/CharsetNames.h"

#include <QList>
#include <QStringDecoder>

namespace tarnel::http {

QByteArray CharsetOf(QByteArrayView contentType)
{
    // The media type comes first; the parameters follow, each after a ';'.
    const QList<QByteArray> parts = contentType.toByteArray().split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2).trimmed();
        return value;
    }
    return {};
}

QString DecodeBody(const QByteArray& body, QByteArrayView contentType)
{
    // Only the registry's names count: the decoder itself would also take names of its
    // own ("utf8", "cp1252") and miss some of the registry's ("csUTF8").
    if (const char* decoderName = text::DecoderNameFor(CharsetOf(contentType))) {
        QStringDecoder decoder(decoderName);
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromLatin1(body);
}

} // namespace tarnel::http
