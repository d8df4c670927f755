#include "suggest/SuggestionSource.h"

#include "suggest/QueryText.h"

namespace tarnel {

namespace {

// Puts every tag on a line of its own, then strips the suggestion element from around
// its data attribute; the other tags keep their "<" and are dropped by the line filter.
constexpr Replacement GoogleChain[] = {
    {u"<", u"\r\n<"},
    {u">", u">\r\n"},
    {u"<suggestion data=\"", u""},
    {u"\"/>", u""},
};

// Splits neighbouring strings and the query from the first suggestion, then strips the
// brackets at the end and the start and every remaining quotation mark.
constexpr Replacement BingChain[] = {
    {u"\",\"", u"\r\n"},
    {u",[\"", u"\r\n"},
    {u"\"]]", u""},
    {u"[\"", u""},
    {u"\"", u""},
};

// Bing escapes the lower-case German letters in its JSON strings.
constexpr Replacement BingEscapes[] = {
    {u"\\u00e4", u"ä"},
    {u"\\u00fc", u"ü"},
    {u"\\u00df", u"ß"},
    {u"\\u00f6", u"ö"},
};

// "&name=value" for a chosen value, encoded as the query is; nothing when not chosen.
QString parameter(QStringView name, const QString& value)
{
    if (value.isEmpty())
        return {};
    return u'&' + name.toString() + u'=' + FormEncodedQuery(value);
}

} // namespace

QString RequestTarget(const SuggestionSource& source, QStringView keyword)
{
    return source.requestPath + FormEncodedQuery(keyword) + source.queryTail;
}

QString MendEmptyBingAnswer(const QString& answer)
{
    // The answer must be "[\"", one JSON string's text, "\",[]]" and nothing more but
    // white space at the end (a line break after the JSON is still the same answer): the
    // string's text holds no quotation mark that a backslash does not escape, and its
    // last backslash does not escape the closing quotation mark. A suggestion that holds
    // the text ",[]] therefore stays as it came.
    static const QString start = QStringLiteral("[\"");
    static const QString end = QStringLiteral("\",[]]");
    qsizetype size = answer.size();
    while (size > 0 && (answer[size - 1] == u' ' || answer[size - 1] == u'\t' || answer[size - 1] == u'\r'
                        || answer[size - 1] == u'\n'))
        --size;
    const QStringView json = QStringView(answer).first(size);
    if (json.size() < start.size() + end.size() || !json.startsWith(start) || !json.endsWith(end))
        return answer;
    const QStringView query = json.sliced(start.size(), json.size() - start.size() - end.size());
    for (qsizetype i = 0; i < query.size(); ++i) {
        if (query[i] == u'"')
            return answer;
        if (query[i] == u'\\' && ++i == query.size())
            return answer;
    }
    return json.chopped(end.size()).toString() + QStringLiteral("\"]]") + QStringView(answer).sliced(size);
}

SuggestionSource GoogleSource(const HostAddress& host, const UserSettings& user)
{
    return {host, QStringLiteral("/complete/search?output=toolbar&q="), GoogleChain, {}, nullptr,
            parameter(u"hl", user.googleLanguage) + parameter(u"gl", user.googleCountry)};
}

SuggestionSource BingSource(const HostAddress& host, const UserSettings& user)
{
    return {host, QStringLiteral("/osjson.aspx?query="), BingChain, BingEscapes, MendEmptyBingAnswer,
            parameter(u"mkt", user.bingMarket)};
}

} // namespace tarnel
