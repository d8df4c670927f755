// Reads the bytes as a list file and compares the text and its lines with a plain
// decoding kept here: FF FE selects UTF-16 little-endian, FE FF big-endian, EF BB BF
// strict UTF-8 (any invalid sequence empties the text); the mark is dropped, and
// without one every byte is its Windows-1252 character. The lines end at CR LF, a lone
// CR and a lone LF; a final break adds no empty line, and a NUL ends the text.
// Then saves the lines and reads them back: they come back as the code page holds them,
// none lost, split or joined.

#include "FuzzCheck.h"
#include "lists/ListFile.h"
#include "lists/PlainList.h"
#include "text/Windows1252.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

// Windows-1252 from 80 to 9F, as the code page's chart shows it; the five bytes it
// leaves empty (81, 8D, 8F, 90, 9D) stand for the character of their own code.
const char16_t codePage80To9F[32] = {
    u'€', 0x81, u'‚', u'ƒ', u'„', u'…', u'†', u'‡', u'ˆ', u'‰', u'Š', u'‹', u'Œ', 0x8D, u'Ž', 0x8F, //
    0x90, u'‘', u'’', u'“', u'”', u'•', u'–', u'—', u'˜', u'™', u'š', u'›', u'œ', 0x9D, u'ž', u'Ÿ', //
};

void appendCodePoint(QString& text, char32_t c)
{
    if (c < 0x10000) {
        text += QChar(static_cast<char16_t>(c));
    } else {
        text += QChar(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        text += QChar(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
}

// Strict UTF-8: nothing when a sequence is cut short, too long for its value, a
// surrogate, beyond U+10FFFF, or starts with a byte no sequence starts with.
std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    QString text;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int length = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if (lead >= 0xC0 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            length = 4;
            c = lead & 0x07;
        } else {
            return std::nullopt;
        }
        if (i + length > bytes.size())
            return std::nullopt;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        const char32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (c < smallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            return std::nullopt;
        appendCodePoint(text, c);
        i += length;
    }
    return text;
}

// The text of the file, or nothing for text behind a UTF-8 mark that is not UTF-8.
std::optional<QString> referenceDecoding(const QByteArray& bytes)
{
    const auto byte = [&](qsizetype i) { return static_cast<char16_t>(static_cast<unsigned char>(bytes[i])); };
    QString text;
    if (bytes.startsWith("\xFF\xFE")) {
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
            text += QChar(static_cast<char16_t>(byte(i) | (byte(i + 1) << 8)));
    } else if (bytes.startsWith("\xFE\xFF")) {
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
            text += QChar(static_cast<char16_t>((byte(i) << 8) | byte(i + 1)));
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        return strictUtf8(QByteArrayView(bytes).sliced(3));
    } else {
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char16_t b = byte(i);
            text += QChar(b >= 0x80 && b <= 0x9F ? codePage80To9F[b - 0x80] : b);
        }
    }
    return text;
}

QStringList referenceLines(const QString& text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size() && text[i] != QChar(0); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            lines.append(line);
            line.clear();
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            line += text[i];
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// The characters, as code points in hexadecimal, for a report.
QString shownCodes(const QString& text)
{
    QString shown;
    for (const QChar c : text.left(200))
        shown += QString::number(c.unicode(), 16) + u' ';
    return shown;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QString> reference = referenceDecoding(bytes);
    QString decoded;
    try {
        decoded = tarnel::DecodeListFile(bytes);
    } catch (const tarnel::NotUtf8& fault) {
        FuzzRequire(!reference, "only text behind a UTF-8 mark that is not UTF-8 is refused",
            shownCodes(reference.value_or(QString())));
        FuzzRequire(fault.line >= 1 && fault.line <= bytes.count('\n') + bytes.count('\r') + 1,
            "a refused file names one of its lines", QString::number(fault.line));
        return 0;
    }
    FuzzRequire(reference.has_value(), "text behind a UTF-8 mark that is not UTF-8 is refused", shownCodes(decoded));
    const QString& expected = *reference;
    FuzzRequire(decoded == expected, "a list file decodes by its mark, or as Windows-1252 without one",
        shownCodes(decoded) + u"instead of " + shownCodes(expected));

    tarnel::PlainList read;
    read.SetText(decoded);
    FuzzRequire(read.lines() == referenceLines(expected),
        "the lines end at CR LF, CR and LF, a final break adds none, and NUL ends the text", shownCodes(expected));

    const QString text = read.Text();
    FuzzRequire(!text.contains(QChar(0)), "a list read from a file holds no NUL", text);
    const QByteArray saved = tarnel::EncodeWindows1252(text);
    // A saved list has no mark, so one whose first characters look like a byte-order
    // mark in the code page ("ÿþ", "þÿ", "ï»¿") cannot come back: the file cannot tell
    // them apart.
    const bool looksMarked
        = saved.startsWith("\xFF\xFE") || saved.startsWith("\xFE\xFF") || saved.startsWith("\xEF\xBB\xBF");
    if (looksMarked)
        return 0;

    tarnel::PlainList again;
    again.SetText(tarnel::DecodeListFile(saved));
    FuzzRequire(again.Count() == read.Count(), "a saved list reads back with as many lines", text);
    for (qsizetype i = 0; i < read.Count(); ++i) {
        const QString expectedLine = tarnel::DecodeWindows1252(tarnel::EncodeWindows1252(read.Line(i)));
        FuzzRequire(again.Line(i) == expectedLine, "a saved line reads back as the code page holds it", read.Line(i));
    }
    return 0;
}
