// Amazon's suggestion answer, a JSON object whose "suggestions" hold objects with the
// text in "value", read by ReadAmazonAnswer and taken into the suggestion list by a
// harvest.
//
// Raw: the input as the answer (and as the value of "suggestions"). Reading throws
// nothing but the program's own error, no suggestion it reads holds a line break or a
// NUL, an answer written anew from what was read gives the same suggestions, and the
// harvest's list holds each non-empty suggestion once, in order.
//
// Written: an answer written from suggestions the input chooses, in the ways a server
// may write its JSON (escapes, white space, the order of the fields, escaped names); it
// gives back exactly those suggestions, each line break and NUL a blank, and an answer
// with one entry of another shape is refused whole.

#include "FuzzJsonAnswer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The members of an object in an order the input chooses.
QString object(FuzzedDataProvider& in, std::vector<std::pair<QString, QString>> members)
{
    for (std::size_t i = members.size(); i > 1; --i)
        std::swap(members[i - 1], members[in.ConsumeIntegralInRange<std::size_t>(0, i - 1)]);
    QString out = u'{' + JsonBlanks(in);
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0)
            out += u',' + JsonBlanks(in);
        out += JsonString(in, members[i].first) + JsonBlanks(in) + u':' + JsonBlanks(in) + members[i].second;
    }
    return out + JsonBlanks(in) + u'}';
}

// One entry as Amazon writes it, with some of its further fields.
QString entry(FuzzedDataProvider& in, const QString& text)
{
    std::vector<std::pair<QString, QString>> members { { QStringLiteral("value"), JsonString(in, text) } };
    if (in.ConsumeBool())
        members.push_back({ QStringLiteral("type"), QStringLiteral("\"KEYWORD\"") });
    if (in.ConsumeBool())
        members.push_back({ QStringLiteral("refTag"), QStringLiteral("\"nb_sb_ss_i_1_4\"") });
    if (in.ConsumeBool())
        members.push_back({ QStringLiteral("prior"), QStringLiteral("0.0") });
    if (in.ConsumeBool())
        members.push_back({ QStringLiteral("ghost"), QStringLiteral("false") });
    if (in.ConsumeBool())
        members.push_back({ QStringLiteral("queryUnderstandingFeatures"),
            QStringLiteral("[{\"source\":\"QU_TOOL\",\"annotations\":[]}]") });
    return object(in, std::move(members));
}

// An entry of another shape: no object, no "value", or a value that is no string.
QString wrongEntry(FuzzedDataProvider& in)
{
    static const char16_t* const wrong[] = { u"\"kaffee\"", u"{\"type\":\"KEYWORD\"}", u"{\"value\":17}",
        u"{\"value\":null}", u"{\"value\":[\"kaffee\"]}", u"{\"Value\":\"kaffee\"}", u"[]", u"null" };
    return QString::fromUtf16(in.PickValueInArray(wrong));
}

// The answer with these suggestions; `wrong`: one entry of another shape.
QString answerOf(FuzzedDataProvider& in, const QStringList& suggestions, bool wrong)
{
    const qsizetype wrongAt = wrong ? in.ConsumeIntegralInRange<qsizetype>(0, suggestions.size()) : -1;
    const QString entries = JsonEntries(in, suggestions, wrongAt, entry, wrongEntry);
    std::vector<std::pair<QString, QString>> members { { QStringLiteral("suggestions"),
        u'[' + JsonBlanks(in) + entries + JsonBlanks(in) + u']' } };
    if (in.ConsumeBool())
        members.push_back({ QStringLiteral("alias"), QStringLiteral("\"aps\"") });
    if (in.ConsumeBool())
        members.push_back({ QStringLiteral("prefix"), JsonString(in, QStringLiteral("kaffee")) });
    if (in.ConsumeBool())
        members.push_back({ QStringLiteral("responseId"), QStringLiteral("\"1QFCJ8GR5T0V\"") });
    QString answer = object(in, std::move(members));
    if (in.ConsumeBool())
        answer += u'\n';
    return answer;
}

QString wrapped(const QString& text)
{
    return QStringLiteral("{\"suggestions\":") + text + u'}';
}

const JsonAnswerFormat format { tarnel::ReadAmazonAnswer, tarnel::AmazonSource, answerOf, wrapped };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckRawAnswer(format, data, size);
    CheckWrittenAnswer(format, data, size);
    return 0;
}
