#include "export/CodePageText.h"

#include "text/Windows1252.h"

#include <algorithm>

namespace tarnel {

namespace {

// ASCII and the Latin-1 block from A0 on are the same in the code page, and such text
// has nothing to compose, so it passes through without a round trip.
bool keptAsIs(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x80 || (u >= 0xA0 && u <= 0xFF);
    });
}

} // namespace

QString InListFileCodePage(const QString& text)
{
    if (keptAsIs(text))
        return text;
    return DecodeWindows1252(EncodeWindows1252(text));
}

} // namespace tarnel
