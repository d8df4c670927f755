#include "text/Utf7.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

TEST(Utf7, WritesPlainTextAsItselfAndTheRestInClosedRuns)
{
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        { QString(), QByteArray() },
        { u"Hallo, Welt: (1 - 2)? \"ja\"; <a> {b} @c\r\n\t"_s, "Hallo, Welt: (1 - 2)? \"ja\"; <a> {b} @c\r\n\t" },
        { u"a+b"_s, "a+-b" },
        { u"~\\"_s, "+AH4AXA-" }, // the two the RFC keeps out of the direct set
        { u"ä-"_s, "+AOQ--" }, // a "-" behind a run stays a character
        { u"日本語"_s, "+ZeVnLIqe-" },
        { u"😀x"_s, "+2D3eAA-x" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeUtf7(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(DecodeUtf7(c.bytes), std::optional<QString>(c.text)) << c.bytes.toStdString();
    }
}

TEST(Utf7, ReadsWhatOtherWritersMakeAndRefusesWhatIsBroken)
{
    const struct {
        QByteArray bytes;
        std::optional<QString> text;
    } cases[] = {
        { "A+ImIDkQ.", u"A≢Α."_s }, // a run ended by a character that is no digit
        { "Hi Mom -+Jjo--!", u"Hi Mom -☺-!"_s },
        { "~\\", u"~\\"_s }, // written directly by a lax writer
        { "+", std::nullopt },
        { "a+.", std::nullopt },
        { "+AOQA-", std::nullopt }, // a unit cut short
        { "+AOR-", std::nullopt }, // spare bits not zero
        { "\xC3\xA4", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeUtf7(c.bytes), c.text) << c.bytes.toStdString();
}

} // namespace
} // namespace tarnel::test
