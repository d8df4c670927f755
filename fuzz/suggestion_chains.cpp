// The suggestion harvest's text rules against slow references kept here: the Google
// and Bing replacement chains and Bing's escapes (each step a replace-all, the tables
// written out anew), the query text of a keyword, and the mending of Bing's empty
// answer. The texts are the input read as UTF-8 and the input read as a string of the
// pieces the rules look for, so that patterns touch, overlap and come out of replaced
// text. Last, a harvest of one keyword over the answer: every suggestion found is one
// line of text without a tag.

#include "FixedAnswer.h"
#include "FuzzCheck.h"
#include "controls/TextBoxModel.h"
#include "lists/PlainList.h"
#include "lists/TextBoxList.h"
#include "net/HttpClient.h"
#include "suggest/QueryText.h"
#include "suggest/ReplacementChain.h"
#include "suggest/SuggestionHarvest.h"
#include "suggest/SuggestionSource.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Table = std::vector<std::pair<QString, QString>>; // pattern and replacement, in order

const QString crlf = QStringLiteral("\r\n");

// The Google chain: every tag on a line of its own, then the suggestion element
// stripped from around its data attribute.
const Table googleTable = {
    { QStringLiteral("<"), crlf + QStringLiteral("<") },
    { QStringLiteral(">"), QStringLiteral(">") + crlf },
    { QStringLiteral("<suggestion data=\""), QString() },
    { QStringLiteral("\"/>"), QString() },
};

// The Bing chain: neighbouring strings apart, the query apart from the first
// suggestion, the brackets and every remaining quotation mark gone.
const Table bingTable = {
    { QStringLiteral("\",\""), crlf },
    { QStringLiteral(",[\""), crlf },
    { QStringLiteral("\"]]"), QString() },
    { QStringLiteral("[\""), QString() },
    { QStringLiteral("\""), QString() },
};

// Bing's escapes of the four lower-case German letters.
const Table bingEscapeTable = {
    { QStringLiteral("\\u00e4"), QStringLiteral("ä") },
    { QStringLiteral("\\u00fc"), QStringLiteral("ü") },
    { QStringLiteral("\\u00df"), QStringLiteral("ß") },
    { QStringLiteral("\\u00f6"), QStringLiteral("ö") },
};

// One replace-all as its rule reads: scan from the left; where the pattern starts,
// write the replacement and go on behind the pattern, else copy one character.
QString slowReplaceAll(const QString& text, const QString& from, const QString& to)
{
    QString result;
    qsizetype at = 0;
    while (at < text.size()) {
        bool here = at + from.size() <= text.size();
        for (qsizetype i = 0; here && i < from.size(); ++i)
            here = text[at + i] == from[i];
        if (here) {
            result += to;
            at += from.size();
        } else {
            result += text[at];
            ++at;
        }
    }
    return result;
}

QString slowChain(QString text, const Table& table)
{
    for (const auto& [from, to] : table)
        text = slowReplaceAll(text, from, to);
    return text;
}

void checkChain(const QString& text, tarnel::ReplacementChain chain, const Table& table, const char* rule)
{
    const QString expected = slowChain(text, table);
    const QString got = tarnel::ApplyChain(text, chain);
    FuzzRequire(got == expected, rule, text + u" gives " + got + u" instead of " + expected);
}

// The query text: the keyword's UTF-8 bytes, a blank as "+", letters, digits and
// "-._~" as they are, every other byte as "%" and two upper-case hexadecimal digits.
// A lone surrogate has no UTF-8 form and goes as "?".
QString slowQuery(const QString& keyword)
{
    QByteArray utf8;
    for (qsizetype i = 0; i < keyword.size(); ++i) {
        char32_t c = keyword[i].unicode();
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < keyword.size() && keyword[i + 1].unicode() >= 0xDC00
            && keyword[i + 1].unicode() <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (keyword[i + 1].unicode() - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = '?';
        }
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    const QString unreserved = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");
    const QString hex = QStringLiteral("0123456789ABCDEF");
    QString query;
    for (const char byte : utf8) {
        const auto b = static_cast<unsigned char>(byte);
        if (b == ' ')
            query += u'+';
        else if (unreserved.contains(QChar(char16_t(b))))
            query += QChar(char16_t(b));
        else
            query += u'%' + hex.mid(b / 16, 1) + hex.mid(b % 16, 1);
    }
    return query;
}

// Bing's empty answer ["query",[]] (white space may follow) becomes ["query"]], when the
// query is one JSON string's text: no quotation mark without a backslash in front, and
// no backslash escaping the closing one. Anything else stays as it came.
QString slowMend(const QString& answer)
{
    static const QRegularExpression empty(QStringLiteral("^(\\[\"(?:[^\"\\\\]|\\\\.)*\"),\\[\\]\\]([ \\t\\r\\n]*)\\z"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = empty.match(answer);
    if (!match.hasMatch())
        return answer;
    return match.captured(1) + QStringLiteral("]]") + match.captured(2);
}

// The input as a string of the pieces the chains and escapes look for.
QString fromPieces(const std::uint8_t* data, std::size_t size)
{
    static const QStringList pieces = { QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("\""),
        QStringLiteral("/"), QStringLiteral("["), QStringLiteral("]"), QStringLiteral(","), QStringLiteral("a"),
        QStringLiteral("\r\n"), QStringLiteral("\\"), QStringLiteral("u00e4"), QStringLiteral("\\u00fc"),
        QStringLiteral("\\u00df"), QStringLiteral("\\u00f6"), QStringLiteral("\\u00E4"),
        QStringLiteral("<suggestion data=\""), QStringLiteral("\"/>"), QStringLiteral(" "), QStringLiteral("\r"),
        QStringLiteral("\n"), QStringLiteral("ü"), QStringLiteral("+"), QStringLiteral("%"), QStringLiteral("\t"),
        QString(QChar(0xD83D)), QString(QChar(0xDE00)), QStringLiteral("\\u00e"), QStringLiteral(",[]]") };
    QString text;
    for (std::size_t i = 0; i < size; ++i)
        text += pieces[data[i] % pieces.size()];
    return text;
}

void checkHarvest(const tarnel::SuggestionSource& source, const QString& answer)
{
    FixedAnswer fetcher(answer);
    const tarnel::PlainList keywords(QStringList { QStringLiteral("stichwort") });
    tarnel::TextBoxModel work;
    tarnel::TextBoxModel suggestions;
    const qsizetype found = tarnel::HarvestSuggestions(source, fetcher, { keywords, work, suggestions });

    const tarnel::TextBoxList list(suggestions);
    FuzzRequire(found == list.Count(), "the harvest counts the lines of the suggestion list", suggestions.text());
    for (qsizetype i = 0; i < list.Count(); ++i) {
        const QStringView line = list.LineView(i);
        FuzzRequire(!line.isEmpty() && !line.contains(u'<') && !line.contains(QChar(0)),
            "a suggestion is a line of text without a tag", line.toString());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const tarnel::HostAddress host { QStringLiteral("127.0.0.1"), 1 };
    const tarnel::SuggestionSource google = tarnel::GoogleSource(host);
    const tarnel::SuggestionSource bing = tarnel::BingSource(host);
    const QString utf8 = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size) - 1);

    for (const QString& text : { utf8, fromPieces(data, size) }) {
        checkChain(text, google.chain, googleTable, "the Google chain is its four replace-alls in order");
        checkChain(text, bing.chain, bingTable, "the Bing chain is its five replace-alls in order");
        checkChain(text, bing.escapes, bingEscapeTable, "Bing's escapes are their four replace-alls in order");

        const QString query = tarnel::FormEncodedQuery(text);
        FuzzRequire(query == slowQuery(text), "the query text is the keyword's UTF-8, form-encoded",
            text + u" gives " + query + u" instead of " + slowQuery(text));
        FuzzRequire(tarnel::RequestTarget(google, text) == QStringLiteral("/complete/search?output=toolbar&q=") + query,
            "Google's request target is its path and the query text", text);
        FuzzRequire(tarnel::RequestTarget(bing, text) == QStringLiteral("/osjson.aspx?query=") + query,
            "Bing's request target is its path and the query text", text);

        const QString mended = tarnel::MendEmptyBingAnswer(text);
        FuzzRequire(mended == slowMend(text), "only Bing's empty answer is mended, into the shape of a filled one",
            text + u" gives " + mended + u" instead of " + slowMend(text));
    }

    checkHarvest((data[0] & 1) != 0 ? bing : google, utf8);
    return 0;
}
