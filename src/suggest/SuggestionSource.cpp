#include "suggest/SuggestionSource.h"

#include "platform/SuggestionAddress.h"
#include "suggest/QueryText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

// A suggestion as one line of the list: a line break inside it becomes a blank, and so
// does a NUL ("\u0000" in the JSON), which would end the list's text there.
QString AsLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    text.replace(QChar(u'\0'), u' ');
    return text;
}

// The host as the user's choice "Verschlüsselt (HTTPS)" asks for it: over HTTPS when
// chosen, else as the address says. The port given for the tests stays.
HostAddress chosenScheme(HostAddress host, const UserSettings& user)
{
    host.secure = host.secure || user.https;
    return host;
}

// The source asked at an address of the table, with the parameters after the query.
SuggestionSource AddressedSource(
    const SuggestionAddress& address, std::optional<QStringList> (*read)(const QString&), const QString& tail)
{
    SuggestionSource source { address.host, address.beforeQuery, {}, {}, nullptr, address.afterQuery + tail };
    source.read = read;
    return source;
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
    return {chosenScheme(host, user), QStringLiteral("/complete/search?output=toolbar&q="), GoogleChain, {}, nullptr,
            parameter(u"hl", user.googleLanguage) + parameter(u"gl", user.googleCountry)};
}

SuggestionSource BingSource(const HostAddress& host, const UserSettings& user)
{
    return {chosenScheme(host, user), QStringLiteral("/osjson.aspx?query="), BingChain, BingEscapes, MendEmptyBingAnswer,
            parameter(u"mkt", user.bingMarket)};
}

std::optional<QStringList> ReadYouTubeAnswer(const QString& answer)
{
    static const QString call = QStringLiteral("window.google.ac.h(");
    QStringView called = QStringView(answer).trimmed();
    if (called.endsWith(u';'))
        called.chop(1);
    if (!called.startsWith(call) || !called.endsWith(u')'))
        return std::nullopt;
    called = called.sliced(call.size(), called.size() - call.size() - 1);
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(called.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !json.isArray())
        return std::nullopt;
    const QJsonValue entries = json.array().at(1);
    if (!entries.isArray())
        return std::nullopt;
    QStringList suggestions;
    for (const QJsonValue entry : entries.toArray()) {
        const QJsonValue text = entry.toArray().at(0);
        if (!entry.isArray() || !text.isString())
            return std::nullopt;
        suggestions.append(AsLine(text.toString()));
    }
    return suggestions;
}

std::optional<QStringList> ReadAmazonAnswer(const QString& answer)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(answer.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return std::nullopt;
    const QJsonValue entries = json.object().value(u"suggestions");
    if (!entries.isArray())
        return std::nullopt;
    QStringList suggestions;
    for (const QJsonValue entry : entries.toArray()) {
        const QJsonValue text = entry.toObject().value(u"value");
        if (!entry.isObject() || !text.isString())
            return std::nullopt;
        suggestions.append(AsLine(text.toString()));
    }
    return suggestions;
}

SuggestionSource YouTubeSource(const Settings& settings, const UserSettings& user)
{
    SuggestionAddress address = AddressOf(AddressedService::YouTube, settings, user);
    address.host = chosenScheme(address.host, user);
    return AddressedSource(address, ReadYouTubeAnswer,
        parameter(u"hl", user.googleLanguage) + parameter(u"gl", user.googleCountry));
}

SuggestionSource AmazonSource(const Settings& settings, const UserSettings& user)
{
    return AddressedSource(AddressOf(AddressedService::Amazon, settings, user), ReadAmazonAnswer, {});
}

QString ServiceId(SuggestionService service)
{
    switch (service) {
    case SuggestionService::Bing:
        return QStringLiteral("bing");
    case SuggestionService::YouTube:
        return QStringLiteral("youtube");
    case SuggestionService::Amazon:
        return QStringLiteral("amazon");
    case SuggestionService::Google:
        break;
    }
    return QStringLiteral("google");
}

SuggestionSource SourceOf(SuggestionService service, const Settings& settings, const UserSettings& user)
{
    switch (service) {
    case SuggestionService::Bing:
        return BingSource(settings.bingSuggestHost, user);
    case SuggestionService::YouTube:
        return YouTubeSource(settings, user);
    case SuggestionService::Amazon:
        return AmazonSource(settings, user);
    case SuggestionService::Google:
        break;
    }
    return GoogleSource(settings.googleSuggestHost, user);
}

} // namespace tarnel
