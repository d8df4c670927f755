/*
 * Passes lists of fields to CommaText and compares the line it returns, which has no line break at
 * its end. The table fixes which characters put a field in quotes, how quotes inside are doubled,
 * which first characters bring an apostrophe, and that both separators follow the same rules. The
 * formula guard is FormulaGuard::Apostrophe throughout.
 */
#include "export/CommaText.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

struct CommaCase {
    // Becomes part of the test name, so it must be unique and made of letters and digits.
    const char* name;
    QStringList fields;
    QString line;
    QChar separator = u','; // ";" for a German Excel
};

class CommaTextCases : public testing::TestWithParam<CommaCase> {};

TEST_P(CommaTextCases, WritesTheLine)
{
    EXPECT_EQ(CommaText(GetParam().fields, FormulaGuard::Apostrophe, GetParam().separator), GetParam().line);
}

// Reads up to the terminating zero, so a case with U+0000 inside its text would be cut short
// there.
QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Blanks, control codes such as tab and U+0001, quotes, commas and semicolons put a field in
// quotes; U+007F and U+00A0 do not. A lone quote becomes four: the opening one, the doubled one
// and the closing one. One empty cell is written as two quotes, which tells it from a row without
// cells, while two empty cells need just the separator. A first "=", "+", "-", "@", tab or CR
// brings an apostrophe inside the quotes, so "-1+2" is quoted although nothing else in it asks for
// that. A leading blank or LF brings quotes alone.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommaTextCases,
    testing::Values(
        CommaCase{"HeaderRow", {s(u"Nr."), s(u"Titel"), s(u"Beschreibung / Text"), s(u"Link")},
                  s(u"Nr.,Titel,\"Beschreibung / Text\",Link")},
        CommaCase{"FiveEmptyCells", {{}, {}, {}, {}, {}}, s(u",,,,")},
        CommaCase{"OneEmptyCellIsTwoQuotes", {QString()}, s(u"\"\"")},
        CommaCase{"OneBlankCell", {s(u" ")}, s(u"\" \"")},
        CommaCase{"OnePlainCell", {s(u"x")}, s(u"x")},
        CommaCase{"TwoEmptyCells", {{}, {}}, s(u",")},
        CommaCase{"NoCells", {}, QString()},
        CommaCase{"Comma", {s(u"a,b"), s(u"c")}, s(u"\"a,b\",c")},
        CommaCase{"QuotesDoubled", {s(u"sag \"hallo\""), s(u"\"")}, s(u"\"sag \"\"hallo\"\"\",\"\"\"\"")},
        CommaCase{"QuoteAlone", {s(u"a\"b")}, s(u"\"a\"\"b\"")},
        CommaCase{"Tab", {s(u"a\tb")}, s(u"\"a\tb\"")},
        CommaCase{"LineBreakKept", {s(u"a\r\nb"), s(u"c")}, s(u"\"a\r\nb\",c")},
        CommaCase{"LoneCrAndLf", {s(u"a\rb"), s(u"c\nd")}, s(u"\"a\rb\",\"c\nd\"")},
        CommaCase{"OnlyBlanks", {s(u"   "), s(u"x")}, s(u"\"   \",x")},
        CommaCase{"ControlCodeOne", {s(u"a\u0001b")}, s(u"\"a\u0001b\"")},
        CommaCase{"Umlaut", {s(u"Grüße")}, s(u"Grüße")},
        CommaCase{"NoBreakSpaceIsNoBlank", {s(u"a\u00A0b")}, s(u"a\u00A0b")},
        CommaCase{"Del", {s(u"ab\u007F")}, s(u"ab\u007F")},
        // Spreadsheet imports split at a semicolon too.
        CommaCase{"Semicolon", {s(u"a;b"), s(u";")}, s(u"\"a;b\",\";\"")},
        // A cell that starts like a formula is text with a leading apostrophe.
        CommaCase{"Formula", {s(u"=HYPERLINK(\"http://x\";\"klick\")"), s(u"x")},
                  s(u"\"'=HYPERLINK(\"\"http://x\"\";\"\"klick\"\")\",x")},
        CommaCase{"Plus", {s(u"+49 30 1234")}, s(u"\"'+49 30 1234\"")},
        CommaCase{"Minus", {s(u"-1+2")}, s(u"\"'-1+2\"")},
        CommaCase{"At", {s(u"@SUM(A1)")}, s(u"\"'@SUM(A1)\"")},
        CommaCase{"LeadingTab", {s(u"\t=1")}, s(u"\"'\t=1\"")},
        CommaCase{"LeadingCr", {s(u"\r\n=1")}, s(u"\"'\r\n=1\"")},
        CommaCase{"OnlyAnEqualsSign", {s(u"="), QString()}, s(u"\"'=\",")},
        CommaCase{"FormulaSignsInsideStayAsTheyAre", {s(u"a=b"), s(u"x-y"), s(u"1+1"), s(u"a@b.de")},
                  s(u"a=b,x-y,1+1,a@b.de")},
        CommaCase{"LeadingBlankIsQuotedWithoutApostrophe", {s(u" =1")}, s(u"\" =1\"")},
        CommaCase{"LeadingLfIsQuotedWithoutApostrophe", {s(u"\n=1")}, s(u"\"\n=1\"")},
        CommaCase{"AboveLatin1", {s(u"€漢")}, s(u"€漢")},
        CommaCase{"SingleQuote", {s(u"it's")}, s(u"it's")},
        // With ";" between the fields the same fields are quoted: commas too, which a
        // German Excel reads as the decimal point.
        CommaCase{"SemicolonSeparated", {s(u"a"), s(u"b;c"), s(u"1,5"), s(u"sag \"x\"")},
                  s(u"a;\"b;c\";\"1,5\";\"sag \"\"x\"\"\""), u';'},
        CommaCase{"SemicolonSeparatedEmptyCells", {{}, {}, {}}, s(u";;"), u';'},
        CommaCase{"SemicolonSeparatedOneEmptyCell", {QString()}, s(u"\"\""), u';'},
        CommaCase{"SemicolonSeparatedFormulaAndBreak", {s(u"=1+2"), s(u"a\r\nb"), s(u"Grüße")},
                  s(u"\"'=1+2\";\"a\r\nb\";Grüße"), u';'}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tarnel::test
