/*
 * Reads suggestions back from earlier output, as needed to tell which ones are new. Results are
 * written with FormatResults or WriteResultWorkbook and read with EarlierSuggestions, from bytes,
 * or ReadEarlierSuggestions, from a path; both give a set. Tables of handmade contents then show
 * how the format is recognised from the bytes alone and how damaged input ends in an AppError with
 * a German reason.
 */
#include "EarlierOutput.h"
#include "Results.h"
#include "export/XmlHostileTexts.h"
#include "platform/AppError.h"
#include "support/TestFolder.h"
#include "text/LoneSurrogates.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;
using cli::EarlierSuggestions;

// Comparing as sets leaves out order and repetition: a suggestion found twice looks the same as
// one found once.
QSet<QString> Set(const QStringList& lines)
{
    return QSet<QString>(lines.begin(), lines.end());
}

// Suggestions that each format must keep exactly: separators, quotes, a formula, blanks.
const QStringList Tricky{u"kaffee"_s, u"a,b;c"_s, u"sag \"hallo\""_s, u"=1+1"_s, u"-minus"_s, u" blank am rand "_s,
    u"äöü ß €"_s, u"[klammer]"_s, u"keyword,suggestion"_s};

cli::Results TrickyResults()
{
    cli::Results results = cli::SuggestionResults({u"k0"_s, u"k1"_s, u"k2"_s});
    // A row names its keyword by index. Even places go to k0 and odd ones to k2, so k1 stays a
    // keyword without suggestions between two that have some.
    for (qsizetype i = 0; i < Tricky.size(); ++i)
        results.rows.push_back({i % 2 == 0 ? 0 : 2, {Tricky[i]}});
    return results;
}

TEST(EarlierOutput, EveryFormatThisProgramWritesReadsBackToItsSuggestions)
{
    const cli::Results results = TrickyResults();
    // Neither format puts a guard before "=1+1" or "-minus", so exactly the texts written come
    // back.
    for (const cli::Format format : {cli::Format::Text, cli::Format::Json})
        EXPECT_EQ(EarlierSuggestions(cli::FormatResults(results, format), u"alt"_s), Set(Tricky));
    // The csv's guard "'" cannot be told from a text's own, so a guarded field is known
    // both ways: with its "'" too.
    EXPECT_EQ(EarlierSuggestions(cli::FormatResults(results, cli::Format::Csv), u"alt"_s),
        Set(Tricky + QStringList { u"'=1+1"_s, u"'-minus"_s }));
    // Texts that begin with a "'" of their own must be found again as they are. The second has a
    // comma, so its csv field is also quoted.
    cli::Results own = cli::SuggestionResults({ u"k"_s });
    own.rows.push_back({ 0, { u"'=eigen"_s } });
    own.rows.push_back({ 0, { u"'=eigen, mit komma"_s } });
    // contains() with a set asks for a subset, so further readings of the same fields may be there
    // too.
    EXPECT_TRUE(EarlierSuggestions(cli::FormatResults(own, cli::Format::Csv), u"alt"_s)
                    .contains(Set({ u"'=eigen"_s, u"'=eigen, mit komma"_s })));
    TestFolder folder;
    EXPECT_TRUE(cli::WriteResultWorkbook(results, folder.file(u"alt.xlsx"_s)).isEmpty());
    // The workbook needs no second reading with a "'": the formula lookalike comes back just as it
    // was.
    EXPECT_EQ(cli::ReadEarlierSuggestions(folder.file(u"alt.xlsx"_s)), Set(Tricky));
}

TEST(EarlierOutput, LineBreaksInsideAFieldSurviveCsvJsonAndWorkbook)
{
    cli::Results results = cli::SuggestionResults({u"k"_s});
    results.rows.push_back({0, {u"zwei\r\nzeilen"_s}});
    results.rows.push_back({0, {u"nur\nlf"_s}});
    // CR LF and a lone LF must stay different. The text format is not tried, since it holds one
    // suggestion per line and a break would split it.
    const QSet<QString> expected{u"zwei\r\nzeilen"_s, u"nur\nlf"_s};
    EXPECT_EQ(EarlierSuggestions(cli::FormatResults(results, cli::Format::Csv), u"alt"_s), expected);
    EXPECT_EQ(EarlierSuggestions(cli::FormatResults(results, cli::Format::Json), u"alt"_s), expected);
    TestFolder folder;
    EXPECT_TRUE(cli::WriteResultWorkbook(results, folder.file(u"alt.xlsx"_s)).isEmpty());
    EXPECT_EQ(cli::ReadEarlierSuggestions(folder.file(u"alt.xlsx"_s)), expected);
}

// What XML cannot hold and escape lookalikes: the workbook holds them escaped, and
// reading it undoes exactly those escapes. A broken surrogate pair is U+FFFD in every
// output, as the run mends it before writing.
TEST(EarlierOutput, WorkbookGivesBackHostileTextsExactly)
{
    const QStringList hostile = XmlHostileTexts();
    cli::Results results = cli::SuggestionResults({u"k"_s});
    QStringList written;
    for (const QString& text : hostile) {
        results.rows.push_back({0, {text}});
        written.append(ReplaceLoneSurrogates(text));
    }
    TestFolder folder;
    EXPECT_TRUE(cli::WriteResultWorkbook(results, folder.file(u"alt.xlsx"_s)).isEmpty());
    EXPECT_EQ(cli::ReadEarlierSuggestions(folder.file(u"alt.xlsx"_s)), Set(written));
}

// hits and best_position are number cells now; the suggestion column beside them reads
// as ever, a suggestion that looks like a number included.
TEST(EarlierOutput, NumberCellsBesideTheSuggestionsAreNoSuggestions)
{
    cli::Results results = cli::SuggestionResults({u"k"_s});
    // The fields are suggestion, hits, best_position and source. Reading a wrong column would add
    // 12, 1, 3 or a source name to the set, and none of these is expected below.
    results.rows.push_back({0, {u"10"_s, u"12"_s, u"1"_s, u"google"_s}});
    results.rows.push_back({0, {u"kaffee"_s, u"3"_s, QString(), u"bing"_s}});
    results.rows.push_back({0, {u"2"_s, u"10"_s, u"2"_s, u"google"_s}});
    TestFolder folder;
    EXPECT_TRUE(cli::WriteResultWorkbook(results, folder.file(u"alt.xlsx"_s)).isEmpty());
    EXPECT_EQ(cli::ReadEarlierSuggestions(folder.file(u"alt.xlsx"_s)), (QSet<QString>{u"10"_s, u"kaffee"_s, u"2"_s}));
}

// The content of one earlier file and the suggestions it must give.
struct ReadCase {
    const char* name;
    QByteArray bytes;
    QStringList suggestions;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class EarlierFile : public testing::TestWithParam<ReadCase> {};

TEST_P(EarlierFile, IsReadByItsContent)
{
    // The name "alt" has no extension, so nothing but the bytes can tell the format.
    EXPECT_EQ(EarlierSuggestions(GetParam().bytes, u"alt"_s), Set(GetParam().suggestions));
}

// A last line break ends its line and adds no empty suggestion, but an empty line or a csv field
// "" is one. "[eins]" is no valid JSON and "keyword,suggestions" is not quite the csv header, so
// both are read as text. In csv a doubled quote stands for one: "a ""b"", c" gives a "b", c. The
// literal after the byte order mark is split because the "e" of "eins" would otherwise be read as
// another hex digit of \xBF.
INSTANTIATE_TEST_SUITE_P(
    Formats, EarlierFile,
    testing::Values(
        ReadCase{"Empty", "", {}},
        ReadCase{"TextWithLf", "eins\nzwei\n", {u"eins"_s, u"zwei"_s}},
        ReadCase{"TextWithCrLfMarkAndNoLastBreak", "\xEF\xBB\xBF" "eins\r\nzwei", {u"eins"_s, u"zwei"_s}},
        ReadCase{"TextKeepsBlanks", " eins \n\n", {u" eins "_s, QString()}},
        ReadCase{"TextThatStartsLikeJson", "[eins]\nzwei\n", {u"[eins]"_s, u"zwei"_s}},
        ReadCase{"TextThatStartsLikeTheCsvHeader", "keyword,suggestions\n", {u"keyword,suggestions"_s}},
        ReadCase{"CsvQuotedAndPlain",
                 "keyword,suggestion\r\nk,eins\r\n\"k 2\",\"a \"\"b\"\", c\"\r\nk,\"zwei\r\nzeilen\"\r\n",
                 {u"eins"_s, u"a \"b\", c"_s, u"zwei\r\nzeilen"_s}},
        ReadCase{"CsvWithLfAndNoLastBreak", "keyword,suggestion\nk,eins\nk,\"\"", {u"eins"_s, QString()}},
        ReadCase{"CsvHeaderOnly", "keyword,suggestion\r\n", {}},
        ReadCase{"Json",
                 R"([{"keyword":"k","suggestions":["eins","zw\"ei"]},{"keyword":"l","suggestions":[]}])",
                 {u"eins"_s, u"zw\"ei"_s}},
        ReadCase{"JsonEmptyArray", " [ ]\n", {}}),
    [](const testing::TestParamInfo<ReadCase>& param) { return std::string(param.param.name); });

struct BrokenCase {
    const char* name;
    QByteArray bytes;
    QString reason;
};

void PrintTo(const BrokenCase& c, std::ostream* os)
{
    *os << c.name;
}

class BrokenEarlierFile : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenEarlierFile, IsRefusedWithTheReason)
{
    try {
        // The path is just a name for the message; the bytes are passed in and no such file is
        // needed.
        EarlierSuggestions(GetParam().bytes, u"/daten/alt"_s);
        // Reached only when nothing was thrown; without it, input accepted by mistake would pass
        // the test.
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.message().startsWith(u"Die frühere Ausgabe /daten/alt kann nicht gelesen werden: "_s))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(GetParam().reason)) << error.message().toStdString();
    }
}

// The byte FC cannot occur in UTF-8; its literal is split because the "b" after it is a hex digit.
// The csv header counts as record 1, so the line with three fields is record 2. The last case
// begins with the signature of a zip file, which is enough to have it read as a workbook, and
// fails there on the 100 bytes of "x".
INSTANTIATE_TEST_SUITE_P(
    Contents, BrokenEarlierFile,
    testing::Values(
        BrokenCase{"NoUtf8", "eins\n\xFC" "ber\n", u"weder eine Excel-Datei noch Text in UTF-8"_s},
        BrokenCase{"CsvQuoteNotClosed", "keyword,suggestion\r\nk,\"eins\r\n", u"nicht geschlossenes Anführungszeichen"_s},
        BrokenCase{"CsvTextAfterAQuote", "keyword,suggestion\r\nk,\"eins\"x\r\n", u"nicht geschlossenes"_s},
        BrokenCase{"CsvThreeFields", "keyword,suggestion\r\nk,eins,zwei\r\n", u"Datensatz 2 der CSV-Datei hat 3 statt 2"_s},
        BrokenCase{"JsonOfOtherObjects", R"([{"keyword":"k"}])", u"keine Liste \"suggestions\""_s},
        BrokenCase{"ZipThatIsNone", QByteArray("PK\x03\x04", 4) + QByteArray(100, 'x'), u"Excel-Datei ist beschädigt"_s}),
    [](const testing::TestParamInfo<BrokenCase>& param) { return std::string(param.param.name); });

TEST(EarlierOutput, AWorkbookWithoutTheSuggestionColumnIsRefused)
{
    TestFolder folder;
    cli::Results results = cli::QuestionResults({u"k"_s});
    results.rows.push_back({0, {u"titel"_s, u"text"_s, u"link"_s}});
    cli::WriteResultWorkbook(results, folder.file(u"fragen.xlsx"_s));
    // Refused, not read as an empty set, which would look like an earlier run that found nothing.
    EXPECT_THROW(cli::ReadEarlierSuggestions(folder.file(u"fragen.xlsx"_s)), AppError);
}

TEST(EarlierOutput, AMissingFileIsRefusedAsTheSinceFile)
{
    TestFolder folder;
    try {
        cli::ReadEarlierSuggestions(folder.file(u"fehlt.txt"_s));
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        // A missing file is reported under the option's name, not with the message for content
        // that cannot be read.
        EXPECT_TRUE(error.message().startsWith(u"--since: Datei "_s)) << error.message().toStdString();
    }
}

} // namespace
} // namespace tarnel::test
