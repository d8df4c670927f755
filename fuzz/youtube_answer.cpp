// YouTube's suggestion answer, window.google.ac.h(JSON), read by ReadYouTubeAnswer and
// taken into the suggestion list by a harvest.
//
// Raw: the input as the answer (and as the JSON inside the call). Reading throws nothing
// but the program's own error, no suggestion it reads holds a line break or a NUL, an
// answer written anew from what was read gives the same suggestions, and the harvest's
// list holds each non-empty suggestion once, in order.
//
// Written: an answer written from suggestions the input chooses, in the ways a server
// may write its JSON (escapes, white space, the entries' further fields); it gives back
// exactly those suggestions, each line break and NUL a blank, and an answer with one
// entry of another shape is refused whole.

#include "FuzzJsonAnswer.h"

#include <cstddef>
#include <cstdint>

namespace {

const QString call = QStringLiteral("window.google.ac.h(");

// ["TEXT",0] as YouTube writes an entry, with what it adds now and then.
QString entry(FuzzedDataProvider& in, const QString& text)
{
    QString out = u'[' + JsonBlanks(in) + JsonString(in, text) + JsonBlanks(in) + QStringLiteral(",0");
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 1:
        out += QStringLiteral(",[512,433]");
        break;
    case 2:
        out += QStringLiteral(",[512],{\"zh\":\"x\"}");
        break;
    case 3:
        out += QStringLiteral(",[]");
        break;
    default:
        break;
    }
    return out + JsonBlanks(in) + u']';
}

// An entry of another shape: no list, or one that does not begin with the text.
QString wrongEntry(FuzzedDataProvider& in)
{
    static const char16_t* const wrong[]
        = { u"\"kaffee\"", u"[1,\"kaffee\"]", u"[]", u"[null]", u"{\"0\":\"kaffee\"}", u"17", u"[[\"kaffee\"]]" };
    return QString::fromUtf16(in.PickValueInArray(wrong));
}

// The answer to the query with these suggestions; `wrong`: one entry of another shape.
QString answerOf(FuzzedDataProvider& in, const QStringList& suggestions, bool wrong)
{
    const qsizetype wrongAt = wrong ? in.ConsumeIntegralInRange<qsizetype>(0, suggestions.size()) : -1;
    const QString entries = JsonEntries(in, suggestions, wrongAt, entry, wrongEntry);
    QString json = u'[' + JsonBlanks(in) + JsonString(in, QStringLiteral("kaffee")) + u',' + JsonBlanks(in) + u'['
        + entries + u']';
    if (in.ConsumeBool())
        json
            += u',' + JsonBlanks(in) + QStringLiteral("{\"k\":1,\"q\":") + JsonString(in, QStringLiteral("r_5")) + u'}';
    json += JsonBlanks(in) + u']';
    QString answer = call + json + u')';
    if (in.ConsumeBool())
        answer += u';';
    if (in.ConsumeBool())
        answer.prepend(u' ');
    if (in.ConsumeBool())
        answer += u'\n';
    return answer;
}

QString wrapped(const QString& text)
{
    return call + text + u')';
}

const JsonAnswerFormat format { tarnel::ReadYouTubeAnswer, tarnel::YouTubeSource, answerOf, wrapped };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckRawAnswer(format, data, size);
    CheckWrittenAnswer(format, data, size);
    return 0;
}
