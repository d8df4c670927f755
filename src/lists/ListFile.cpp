#include "lists/ListFile.h"

#include "platform/AppError.h"

#include <QFile>
#include <QSaveFile>

namespace tarnel {

// First cut; the byte-order-mark and code-page rules follow.
QString DecodeListFile(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

QString ReadListFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(fileName, file.errorString()));
    return DecodeListFile(file.readAll());
}

void WriteListFile(const QString& fileName, const QString& text)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2").arg(fileName, file.errorString()));
    file.write(text.toLatin1());
    if (!file.commit())
        throw AppError(QStringLiteral("Stream-Schreibfehler"));
}

} // namespace tarnel
