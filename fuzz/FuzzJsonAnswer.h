#pragma once

// What the targets of the JSON suggestion answers (YouTube, Amazon) share: answers
// written from chosen suggestions in the ways a server may write JSON, the guard that
// lets through no exception but the program's own, and a harvest over one answer.

#include "FixedAnswer.h"
#include "FuzzCheck.h"
#include "FuzzText.h"
#include "controls/TextBoxModel.h"
#include "lists/PlainList.h"
#include "lists/TextBoxList.h"
#include "net/HttpClient.h"
#include "platform/AppError.h"
#include "suggest/SuggestionHarvest.h"
#include "suggest/SuggestionSource.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <utility>

using AnswerReader = std::optional<QStringList> (*)(const QString& answer);

inline QString Shown(const QStringList& lines)
{
    QString out = QStringLiteral("[");
    for (const QString& line : lines)
        out += u'"' + Shown(line) + QStringLiteral("\" ");
    return out + u']';
}

// Reads the answer; an AppError is a refusal like any other, every other exception
// breaks the rule.
inline std::optional<QStringList> ReadGuarded(AnswerReader read, const QString& answer)
{
    try {
        return read(answer);
    } catch (const tarnel::AppError&) {
        return std::nullopt;
    } catch (const std::exception& error) {
        FuzzFailure("reading an answer throws nothing but the program's own error",
            QString::fromUtf8(error.what()) + u" on " + Shown(answer));
    } catch (...) {
        FuzzFailure("reading an answer throws nothing but the program's own error", Shown(answer));
    }
}

// Optional white space between two tokens of JSON.
inline QString JsonBlanks(FuzzedDataProvider& in)
{
    static const char16_t* const blanks[] = { u"", u"", u" ", u"\n", u"\r\n", u"\t", u"  " };
    return QString::fromUtf16(in.PickValueInArray(blanks));
}

// One UTF-16 unit as \uHHHH, in either case.
inline QString JsonUnitEscape(FuzzedDataProvider& in, char16_t unit)
{
    const QString hex = QStringLiteral("%1").arg(unit, 4, 16, QLatin1Char('0'));
    return QStringLiteral("\\u") + (in.ConsumeBool() ? hex.toUpper() : hex);
}

// The text as a JSON string: each character as it is where JSON allows that, or escaped
// (short or \u form), as the input chooses. A lone surrogate half is always escaped: it
// has no form in UTF-8.
inline QString JsonString(FuzzedDataProvider& in, const QString& text)
{
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair) {
            if (in.ConsumeBool()) {
                out += text.mid(i, 2);
            } else {
                out += JsonUnitEscape(in, c);
                out += JsonUnitEscape(in, text[i + 1].unicode());
            }
            ++i;
            continue;
        }
        const bool mustEscape = c < 0x20 || c == u'"' || c == u'\\' || QChar::isSurrogate(c);
        if (!mustEscape && in.ConsumeIntegralInRange(0, 3) != 0) {
            out += QChar(c);
            continue;
        }
        if (in.ConsumeBool()) {
            out += JsonUnitEscape(in, c);
            continue;
        }
        switch (c) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'/':
            out += QStringLiteral("\\/");
            break;
        case u'\b':
            out += QStringLiteral("\\b");
            break;
        case u'\f':
            out += QStringLiteral("\\f");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            out += JsonUnitEscape(in, c);
            break;
        }
    }
    return out + u'"';
}

// A suggestion as services send them, now and then with line breaks, controls, quotes,
// backslashes, characters beyond U+FFFF or nothing at all.
inline QString SuggestionText(FuzzedDataProvider& in)
{
    static const char16_t* const pieces[] = { u"kaffee", u"maschine", u" ", u"ü", u"ß", u"É", u"e\u0301", u"\r", u"\n",
        u"\r\n", u"\"", u"\\", u"/", u"<b>", u"&amp;", u"\t", u"\U0001F600", u"\u2028", u"\u0000", u"\u001f", u"\u007f",
        u"\u00a0", u"'", u"{", u"]", u",", u"window.google.ac.h(", u"x" };
    QString text;
    const int count = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < count; ++i) {
        const char16_t* piece = in.PickValueInArray(pieces);
        // "\u0000" is one character, which fromUtf16 would take for the end.
        text += piece[0] == 0 ? QString(QChar(0)) : QString::fromUtf16(piece);
    }
    return text;
}

// Suggestions for one answer; some of them repeat an earlier one.
inline QStringList SuggestionTexts(FuzzedDataProvider& in)
{
    QStringList texts;
    const int count = in.ConsumeIntegralInRange(0, 10);
    for (int i = 0; i < count; ++i) {
        if (!texts.isEmpty() && in.ConsumeIntegralInRange(0, 4) == 0)
            texts.append(texts[in.ConsumeIntegralInRange<qsizetype>(0, texts.size() - 1)]);
        else
            texts.append(SuggestionText(in));
    }
    return texts;
}

// The suggestion as one line of the list: a line break becomes a blank, and so does a
// NUL, which would end the list's text.
inline QString AsOneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    text.replace(QChar(0), u' ');
    return text;
}

// Whether the text can be one line of the list: no line break, and no NUL, which would
// end the list's text there.
inline bool IsOneLine(const QString& text)
{
    return !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(0));
}

inline void RequireLines(const QStringList& suggestions, const QString& answer)
{
    for (const QString& suggestion : suggestions)
        FuzzRequire(IsOneLine(suggestion), "a suggestion read from an answer holds no line break and no NUL",
            Shown(suggestion) + u" from " + Shown(answer));
}

// The suggestion list a harvest of one keyword makes of the answer.
inline QStringList HarvestedLines(const tarnel::SuggestionSource& source, const QString& answer)
{
    FixedAnswer fetcher(answer);
    const tarnel::PlainList keywords(QStringList { QStringLiteral("kaffee") });
    tarnel::TextBoxModel work;
    tarnel::TextBoxModel suggestions;
    try {
        tarnel::HarvestSuggestions(source, fetcher, { keywords, work, suggestions });
    } catch (const tarnel::AppError&) {
        return {};
    } catch (...) {
        FuzzFailure("a harvest throws nothing but the program's own error", Shown(answer));
    }
    const tarnel::TextBoxList list(suggestions);
    QStringList lines;
    for (qsizetype i = 0; i < list.Count(); ++i)
        lines.append(list.Line(i));
    return lines;
}

// The harvest's rules over an answer: every suggestion in the list is a line of text,
// none twice, and the list holds exactly the answer's suggestions that are not empty,
// each at its first place. The answer is read as the work list holds it: a NUL ends it
// and every line break is CR LF.
inline void CheckHarvest(const tarnel::SuggestionSource& source, const QString& answer)
{
    tarnel::TextBoxModel work;
    tarnel::TextBoxList(work).SetText(answer);
    const std::optional<QStringList> read = ReadGuarded(source.read, work.text());
    const QStringList lines = HarvestedLines(source, answer);
    QSet<QString> seen;
    for (const QString& line : lines) {
        FuzzRequire(!line.isEmpty(), "every suggestion in the list is non-empty", Shown(answer));
        FuzzRequire(IsOneLine(line), "no suggestion in the list holds a line break or a NUL",
            Shown(line) + u" from " + Shown(answer));
        FuzzRequire(
            !seen.contains(line), "every suggestion stands in the list once", Shown(line) + u" from " + Shown(answer));
        seen.insert(line);
    }
    QStringList expected;
    for (const QString& suggestion : read.value_or(QStringList())) {
        if (!suggestion.isEmpty() && !expected.contains(suggestion))
            expected.append(suggestion);
    }
    FuzzRequire(lines == expected, "the list holds every suggestion of the answer, once, in the answer's order",
        Shown(answer) + u" gives " + Shown(lines) + u" instead of " + Shown(expected));
}

// The entries of an answer's list, separated as a server may: one a suggestion, and at
// `wrongAt` (when it is a place in the list) one of another shape.
template <typename Entry, typename WrongEntry>
QString JsonEntries(
    FuzzedDataProvider& in, const QStringList& suggestions, qsizetype wrongAt, Entry entry, WrongEntry wrongEntry)
{
    QString entries;
    for (qsizetype i = 0; i <= suggestions.size(); ++i) {
        QString item;
        if (i == wrongAt)
            item = wrongEntry(in);
        else if (i < suggestions.size())
            item = entry(in, suggestions[i]);
        if (item.isEmpty())
            continue;
        entries += (entries.isEmpty() ? QString() : u',' + JsonBlanks(in)) + item;
    }
    return entries;
}

// One service's JSON answers: its reader and source, how an answer is written from
// chosen suggestions (`wrong`: with one entry of another shape), and how a bare text is
// put where the service's JSON stands (its call or its object).
struct JsonAnswerFormat {
    AnswerReader read;
    tarnel::SuggestionSource (*source)(const tarnel::Settings&, const tarnel::UserSettings&);
    QString (*write)(FuzzedDataProvider& in, const QStringList& suggestions, bool wrong);
    QString (*wrap)(const QString& text);
};

// The input as an answer, bare and wrapped: what is read holds lines only, an answer
// written anew from it reads the same, and the harvest keeps its rules.
inline void CheckRawAnswer(const JsonAnswerFormat& format, const std::uint8_t* data, std::size_t size)
{
    const tarnel::SuggestionSource source = format.source(tarnel::Settings {}, {});
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& answer : { text, format.wrap(text) }) {
        const std::optional<QStringList> read = ReadGuarded(format.read, answer);
        if (read) {
            RequireLines(*read, answer);
            FuzzedDataProvider in(data, size);
            const QString again = format.write(in, *read, false);
            const std::optional<QStringList> readAgain = ReadGuarded(format.read, again);
            FuzzRequire(readAgain == read, "an answer written anew from what was read gives the same suggestions",
                Shown(answer) + u" gives " + Shown(*read) + u", written anew " + Shown(again) + u" gives "
                    + (readAgain ? Shown(*readAgain) : QStringLiteral("nothing")));
        }
        CheckHarvest(source, answer);
    }
}

// An answer written from suggestions the input chose gives exactly those, each as one
// line; one with an entry of another shape is refused whole.
inline void CheckWrittenAnswer(const JsonAnswerFormat& format, const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const QStringList suggestions = SuggestionTexts(in);
    const bool wrong = in.ConsumeIntegralInRange(0, 7) == 0;
    const QString answer = format.write(in, suggestions, wrong);
    const std::optional<QStringList> read = ReadGuarded(format.read, answer);
    if (wrong) {
        FuzzRequire(!read, "an answer with an entry of another shape is refused", Shown(answer));
        return;
    }
    QStringList expected;
    for (const QString& suggestion : suggestions)
        expected.append(AsOneLine(suggestion));
    FuzzRequire(read == expected, "the answer gives its suggestions, each as one line, in order",
        Shown(answer) + u" gives " + (read ? Shown(*read) : QStringLiteral("nothing")) + u" instead of "
            + Shown(expected));
    CheckHarvest(format.source(tarnel::Settings {}, {}), answer);
}
