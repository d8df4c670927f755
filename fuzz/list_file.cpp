// Reads the bytes as a list file, saves its lines and reads them back: the lines come
// back as the code page holds them, none lost, split or joined.

#include "FuzzCheck.h"
#include "lists/ListFile.h"
#include "lists/PlainList.h"
#include "text/Windows1252.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    tarnel::PlainList read;
    read.SetText(tarnel::DecodeListFile(bytes));

    const QString text = read.Text();
    FuzzRequire(!text.contains(QChar(0)), "a list read from a file holds no NUL", text);
    const QByteArray saved = tarnel::EncodeWindows1252(text);
    // A saved list has no mark, so one whose first characters look like a byte-order
    // mark in the code page ("ÿþ", "þÿ", "ï»¿") cannot come back: the file cannot tell
    // them apart.
    const bool looksMarked = saved.startsWith("\xFF\xFE") || saved.startsWith("\xFE\xFF")
        || saved.startsWith("\xEF\xBB\xBF");
    if (looksMarked)
        return 0;

    tarnel::PlainList again;
    again.SetText(tarnel::DecodeListFile(saved));
    FuzzRequire(again.Count() == read.Count(), "a saved list reads back with as many lines", text);
    for (qsizetype i = 0; i < read.Count(); ++i) {
        const QString expected = tarnel::DecodeWindows1252(tarnel::EncodeWindows1252(read.Line(i)));
        FuzzRequire(again.Line(i) == expected, "a saved line reads back as the code page holds it", read.Line(i));
    }
    return 0;
}
