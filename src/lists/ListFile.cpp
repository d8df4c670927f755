#include "lists/ListFile.h"

#include "platform/FileSystem.h"
#include "platform/HugePages.h"
#include "platform/Windows1252.h"

#include <QStringDecoder>
#include <QtEndian>

namespace tarnel {

namespace {

// Two bytes a character, taken as they are (no check of surrogate pairs); an odd last
// byte is dropped.
template <bool BigEndian> QString decodeUtf16(QByteArrayView bytes)
{
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    PreferHugePages(text.data(), units * 2);
    if constexpr (BigEndian)
        qFromBigEndian<char16_t>(bytes.data(), units, text.data());
    else
        qFromLittleEndian<char16_t>(bytes.data(), units, text.data());
    return text;
}

// Strict: any invalid sequence (overlong, surrogate, beyond U+10FFFF, cut short) empties
// the whole text. A second mark behind the first is a character of the text.
QString decodeUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace

QString DecodeListFile(const QByteArray& bytes)
{
    const QByteArrayView view(bytes);
    if (view.startsWith("\xFF\xFE"))
        return decodeUtf16<false>(view.sliced(2));
    if (view.startsWith("\xFE\xFF"))
        return decodeUtf16<true>(view.sliced(2));
    if (view.startsWith("\xEF\xBB\xBF"))
        return decodeUtf8(view.sliced(3));
    return DecodeWindows1252(view);
}

QString ReadListFile(const QString& fileName)
{
    return DecodeListFile(ReadFileBytes(fileName));
}

void WriteListFile(const QString& fileName, const QString& text)
{
    ReplaceFileContent(fileName, EncodeWindows1252(text));
}

} // namespace tarnel
