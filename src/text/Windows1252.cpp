#include "text/Windows1252.h"

#include "platform/HugePages.h"

#include <QChar>

#include <array>

namespace tarnel {

namespace {

// Bytes 80 to 9F; the undefined ones keep their own code.
// clang-format off
constexpr std::array<char16_t, 32> HighBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
// clang-format on

constexpr std::array<char16_t, 256> makeDecodeTable()
{
    std::array<char16_t, 256> table {};
    for (unsigned b = 0; b < 256; ++b)
        table[b] = (b >= 0x80 && b < 0xA0) ? HighBlock[b - 0x80] : static_cast<char16_t>(b);
    return table;
}

constexpr std::array<char16_t, 256> DecodeTable = makeDecodeTable();

// The byte of every UTF-16 unit that the code page holds; 0 marks "none" (NUL itself
// never reaches the table, it is below 80).
const std::array<uchar, 0x10000>& encodeTable()
{
    static const auto table = [] {
        std::array<uchar, 0x10000> t {};
        for (unsigned b = 1; b < 256; ++b)
            t[DecodeTable[b]] = static_cast<uchar>(b);
        return t;
    }();
    return table;
}

// Substitutes that no Unicode decomposition gives: letters with a stroke or bar, and
// typographic characters with a plain look-alike.
struct LookAlike {
    char32_t character;
    uchar byte;
};

// clang-format off
constexpr LookAlike LookAlikes[] = {
    {0x0110, 'D'}, {0x0111, 'd'}, {0x0126, 'H'}, {0x0127, 'h'}, {0x0131, 'i'}, {0x0138, 'k'},
    {0x013F, 'L'}, {0x0140, 'l'}, {0x0141, 'L'}, {0x0142, 'l'}, {0x0166, 'T'}, {0x0167, 't'},
    {0x0180, 'b'}, {0x0181, 'B'}, {0x0189, 'D'}, {0x0191, 'F'}, {0x0197, 'I'}, {0x019A, 'l'},
    {0x01B5, 'Z'}, {0x01B6, 'z'}, {0x01E4, 'G'}, {0x01E5, 'g'}, {0x0237, 'j'}, {0x1E9E, 0xDF},
    {0x02BA, '"'}, {0x02C2, '<'}, {0x02C3, '>'}, {0x02C4, '^'}, {0x02C9, 0xAF}, {0x02CA, 0xB4},
    {0x02CB, '`'}, {0x02CD, '_'}, {0x02DA, 0xB0}, {0x03BC, 0xB5}, {0x2010, '-'}, {0x2012, '-'},
    {0x2015, '-'}, {0x2017, '_'}, {0x201F, '"'}, {0x2027, 0xB7}, {0x2033, '"'}, {0x2035, '`'},
    {0x2036, '"'}, {0x2038, '^'}, {0x2043, '-'}, {0x2044, '/'}, {0x204E, '*'}, {0x2212, '-'},
    {0x2215, '/'}, {0x2216, '\\'}, {0x2217, '*'}, {0x2219, 0xB7}, {0x2223, '|'}, {0x2236, ':'},
    {0x223C, '~'}, {0x2303, '^'}, {0x2500, '-'}, {0x2502, '|'}, {0x27E8, '<'}, {0x27E9, '>'},
    {0x3008, '<'}, {0x3009, '>'},
    // apostrophes and primes
    {0x02B9, '\''}, {0x02BB, '\''}, {0x02BC, '\''}, {0x02BD, '\''}, {0x02C8, '\''}, {0x201B, '\''},
    {0x2032, '\''},
};
// clang-format on

uchar lookAlike(char32_t c)
{
    for (const LookAlike& entry : LookAlikes)
        if (entry.character == c)
            return entry.byte;
    return 0;
}

bool isMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

// The code points of a UTF-16 text, a lone surrogate standing for itself.
template <typename Fn> void forEachCodePoint(QStringView text, Fn fn)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            fn(QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else {
            fn(char32_t(unit));
        }
    }
}

// The byte that stands for c, or 0 when there is none and "?" is written.
uchar bestFit(char32_t c)
{
    if (c < 0x10000) {
        if (const uchar direct = encodeTable()[c])
            return direct;
    }
    if (const uchar plain = lookAlike(c))
        return plain;
    const QChar::Decomposition tag = QChar::decompositionTag(c);
    if (tag == QChar::NoDecomposition)
        return 0;
    char32_t base = 0;
    bool first = true;
    bool onlyMarksFollow = true;
    forEachCodePoint(QChar::decomposition(c), [&](char32_t part) {
        if (first)
            base = part;
        else if (!isMark(part))
            onlyMarksFollow = false;
        first = false;
    });
    // A canonical decomposition is a base and its diacritics; a compatibility one
    // ("Ａ" is a wide "A", "①" a circled "1") counts only when it is one character,
    // since "ﬁ" or "½" have no one-byte look-alike.
    if (tag != QChar::Canonical && !onlyMarksFollow)
        return 0;
    return bestFit(base);
}

QByteArray encodeWithSubstitutes(QStringView text)
{
    const QString composed = text.toString().normalized(QString::NormalizationForm_C);
    QByteArray bytes;
    bytes.reserve(composed.size());
    forEachCodePoint(composed, [&](char32_t c) {
        // What is left of a diacritic after composing belongs to the letter before it,
        // which already stands as its base letter. After a line break it has no letter:
        // it is unknown, as at the start of a text, so a line is written alike alone and
        // inside a list.
        if (!bytes.isEmpty() && bytes.back() != '\r' && bytes.back() != '\n' && isMark(c))
            return;
        const uchar byte = bestFit(c);
        bytes.append(byte != 0 || c == 0 ? static_cast<char>(byte) : '?');
    });
    return bytes;
}

// The 7-bit stand-in for a character of the code page's upper half: its base letter
// ("ä" → "a", "Š" → "S", "ª" → "a"), a plain look-alike for the typographic ones, or
// 0 when there is none ("ß", "€", "½").
uchar asciiStandIn(char16_t c)
{
    switch (c) {
    case 0x00A0: // no-break space
        return ' ';
    case 0x00AD: // soft hyphen
    case 0x2013:
    case 0x2014:
        return '-';
    case 0x201A:
    case 0x2018:
    case 0x2019:
    case 0x00B4:
        return '\'';
    case 0x201E:
    case 0x201C:
    case 0x201D:
    case 0x00AB:
    case 0x00BB:
        return '"';
    case 0x2039:
        return '<';
    case 0x203A:
        return '>';
    case 0x02C6:
        return '^';
    case 0x02DC:
        return '~';
    case 0x00D7:
        return 'x';
    default:
        break;
    }
    const QChar::Decomposition tag = QChar::decompositionTag(c);
    if (tag == QChar::NoDecomposition)
        return 0;
    const QString parts = QChar::decomposition(c);
    const char16_t base = parts.front().unicode();
    if (base >= 0x80 || base < 0x20)
        return 0;
    if (tag != QChar::Canonical && parts.size() != 1)
        return 0;
    return static_cast<uchar>(base);
}

} // namespace

QString DecodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    PreferHugePages(text.data(), text.size() * 2);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = DecodeTable[in[i]];
    return text;
}

namespace {

// One byte a character by the table, without a branch per character; nothing when a
// character the page lacks (rare) has to go the slow way, so that decomposed letters
// are composed first.
std::optional<QByteArray> encodeByTable(QStringView text)
{
    const auto& table = encodeTable();
    QByteArray bytes(text.size(), Qt::Uninitialized);
    PreferHugePages(bytes.data(), bytes.size());
    char* out = bytes.data();
    const char16_t* in = text.utf16();
    const qsizetype size = text.size();
    bool lacking = false;
    for (qsizetype i = 0; i < size; ++i) {
        const uchar byte = table[in[i]];
        out[i] = static_cast<char>(byte);
        lacking |= (byte == 0) & (in[i] != 0);
    }
    if (lacking)
        return std::nullopt;
    return bytes;
}

} // namespace

QByteArray EncodeWindows1252(QStringView text)
{
    if (std::optional<QByteArray> bytes = encodeByTable(text))
        return *std::move(bytes);
    return encodeWithSubstitutes(text);
}

std::optional<QByteArray> EncodeWindows1252Exactly(QStringView text)
{
    // Every character in the page: exact, with no further pass over the text.
    if (std::optional<QByteArray> bytes = encodeByTable(text))
        return bytes;
    // Otherwise only a text the composing turns into page characters is held.
    QByteArray bytes = encodeWithSubstitutes(text);
    if (DecodeWindows1252(bytes) == text.toString().normalized(QString::NormalizationForm_C))
        return bytes;
    return std::nullopt;
}

QByteArray EncodeAscii(QStringView text)
{
    QByteArray bytes = EncodeWindows1252(text);
    for (char& byte : bytes) {
        const auto code = static_cast<uchar>(byte);
        if (code >= 0x80) {
            const uchar standIn = asciiStandIn(DecodeTable[code]);
            byte = static_cast<char>(standIn != 0 ? standIn : '?');
        }
    }
    return bytes;
}

} // namespace tarnel
