/*
 * Converts UTF-16 text to UTF-7 and back, one pass each way, over a shared digit alphabet: the
 * encoder indexes it, the decoder uses the inverse table built from it at compile time. Both
 * regroup bits between 16-bit units and 6-bit digits through a small accumulator that starts each
 * run empty. Surrogates travel as two separate units, and neither direction checks that they pair
 * up.
 */
#include "text/Utf7.h"

#include <array>
#include <string_view>

namespace tarnel {

namespace {

constexpr char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of a modified-base64 digit, or -1.
constexpr std::array<int, 128> makeDigitValues()
{
    std::array<int, 128> values {};
    for (int& value : values)
        value = -1;
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(Base64Digits[i])] = i;
    return values;
}

constexpr std::array<int, 128> DigitValues = makeDigitValues();

// Written as themselves: the RFC's directly encoded set, its optional set and the
// blank, TAB, CR and LF. "~" and "\" are left out, as the RFC asks.
bool writtenDirectly(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
        return true;
    constexpr std::u16string_view others = u"'(),-./:? \t\r\n!\"#$%&*;<=>@[]^_`{|}";
    return others.find(c) != std::u16string_view::npos;
}

} // namespace

QByteArray EncodeUtf7(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    quint32 bits = 0;
    int bitCount = 0;
    bool inRun = false;
    const auto closeRun = [&] {
        // Zero bits pad the last digit: U+00E9 gives "A" and "O" and leaves 1001, which becomes
        // 100100 (36, "k"), so the run reads "+AOk-".
        if (bitCount > 0)
            bytes.append(Base64Digits[(bits << (6 - bitCount)) & 0x3F]);
        bytes.append('-');
        bits = 0;
        bitCount = 0;
        inRun = false;
    };
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (writtenDirectly(c)) {
            if (inRun)
                closeRun();
            bytes.append(static_cast<char>(c));
            continue;
        }
        // Inside a run "+" is itself a base64 digit, so there it must be encoded like any other
        // unit.
        if (c == u'+' && !inRun) {
            bytes.append("+-");
            continue;
        }
        if (!inRun) {
            bytes.append('+');
            inRun = true;
        }
        // At most 4 bits are left over from the unit before, so 20 bits are the most held here.
        bits = (bits << 16) | c;
        bitCount += 16;
        while (bitCount >= 6) {
            bitCount -= 6;
            bytes.append(Base64Digits[(bits >> bitCount) & 0x3F]);
        }
        bits &= (1u << bitCount) - 1;
    }
    if (inRun)
        closeRun();
    return bytes;
}

std::optional<QString> DecodeUtf7(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80)
            return std::nullopt;
        ++i;
        if (byte != '+') {
            text.append(QChar(char16_t(byte)));
            continue;
        }
        if (i < size && bytes[i] == '-') {
            text.append(u'+');
            ++i;
            continue;
        }
        quint32 bits = 0;
        int bitCount = 0;
        const qsizetype runStart = i;
        while (i < size) {
            const auto digit = static_cast<unsigned char>(bytes[i]);
            // The range check keeps the index inside the table; a byte from 80 up ends the run and
            // is then refused by the outer loop.
            const int value = digit < 0x80 ? DigitValues[digit] : -1;
            if (value < 0)
                break;
            ++i;
            bits = (bits << 6) | static_cast<quint32>(value);
            bitCount += 6;
            if (bitCount >= 16) {
                bitCount -= 16;
                text.append(QChar(static_cast<char16_t>(bits >> bitCount)));
                bits &= (1u << bitCount) - 1;
            }
        }
        // A "+" opens a run of at least one digit; what is left at its end must be
        // the zero padding of its last unit.
        if (i == runStart || bitCount >= 6 || bits != 0)
            return std::nullopt;
        // Only a closing "-" is swallowed; any other byte that ended the run is left for the outer
        // loop to read as text.
        if (i < size && bytes[i] == '-')
            ++i;
    }
    return text;
}

} // namespace tarnel
