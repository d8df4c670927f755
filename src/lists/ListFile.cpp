#include "lists/ListFile.h"

#include "platform/AppError.h"
#include "platform/FileSystem.h"
#include "platform/HugePages.h"
#include "text/LoneSurrogates.h"
#include "text/Utf7.h"
#include "text/Windows1252.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <optional>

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

// The line (from 1) of the first sequence that is not UTF-8. CR and LF never stand
// inside a multi-byte sequence, so each line decodes on its own; CR LF is one break.
qsizetype firstLineNotUtf8(QByteArrayView bytes)
{
    qsizetype line = 1;
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString ignored = decoder.decode(bytes.sliced(start, end - start));
        if (decoder.hasError())
            return line;
        if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n')
            ++end;
        start = end + 1;
        ++line;
    }
    return line;
}

// Strict: any invalid sequence (overlong, surrogate, beyond U+10FFFF, cut short) makes
// the whole text unreadable, with the line that holds it. A second mark behind the first
// is a character of the text.
QString decodeUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw NotUtf8{firstLineNotUtf8(bytes)};
    return text;
}

template <bool BigEndian> QByteArray encodeUtf16(QStringView text)
{
    QByteArray bytes(2 + text.size() * 2, Qt::Uninitialized);
    bytes[0] = BigEndian ? '\xFE' : '\xFF';
    bytes[1] = BigEndian ? '\xFF' : '\xFE';
    if constexpr (BigEndian)
        qToBigEndian<char16_t>(text.utf16(), text.size(), bytes.data() + 2);
    else
        qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data() + 2);
    return bytes;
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
    const QByteArray bytes = ReadFileBytes(fileName);
    try {
        return DecodeListFile(bytes);
    } catch (const NotUtf8& fault) {
        throw AppError(QStringLiteral("Datei %1 kann nicht gelesen werden. Zeile %2 ist kein gültiges UTF-8, obwohl "
                                      "die Datei mit der UTF-8-Kennung beginnt.")
                           .arg(FullPath(fileName))
                           .arg(fault.line));
    }
}

QByteArray EncodeListFile(const QString& given, ListFileEncoding encoding)
{
    // A lone surrogate is U+FFFD in every encoding: UTF-8, UTF-16 and UTF-7 stay
    // well-formed, and the code pages write their substitute for it, "?".
    const QString text = ReplaceLoneSurrogates(given);
    switch (encoding) {
    case ListFileEncoding::AnsiOrUtf8:
        if (std::optional<QByteArray> bytes = EncodeWindows1252Exactly(text))
            return *std::move(bytes);
        return EncodeListFile(text, ListFileEncoding::Utf8);
    case ListFileEncoding::Ansi:
        break;
    case ListFileEncoding::Ascii:
        return EncodeAscii(text);
    case ListFileEncoding::Utf16Le:
        return encodeUtf16<false>(text);
    case ListFileEncoding::Utf16Be:
        return encodeUtf16<true>(text);
    case ListFileEncoding::Utf8:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case ListFileEncoding::Utf7:
        return EncodeUtf7(QString(QChar(0xFEFF) + text));
    }
    return EncodeWindows1252(text);
}

bool HoldsEveryCharacter(const QString& text, ListFileEncoding encoding)
{
    switch (encoding) {
    case ListFileEncoding::Ansi:
        return EncodeWindows1252Exactly(text).has_value();
    case ListFileEncoding::Ascii:
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    default:
        return true;
    }
}

void WriteListFile(const QString& fileName, const QString& text, ListFileEncoding encoding)
{
    ReplaceFileContent(fileName, EncodeListFile(text, encoding));
}

} // namespace tarnel
