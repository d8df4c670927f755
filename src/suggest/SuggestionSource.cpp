#include "suggest/SuggestionSource.h"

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

// The first step gives an empty suggestion array the shape of a filled one, so that
// its answer yields the echoed query like every other answer.
constexpr Replacement BingChain[] = {
    {u"\",[]]", u"\"]]"},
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

} // namespace

SuggestionSource GoogleSource(const HostAddress& host)
{
    return {host, QStringLiteral("/complete/search?output=toolbar&q="), GoogleChain, {}};
}

SuggestionSource BingSource(const HostAddress& host)
{
    return {host, QStringLiteral("/osjson.aspx?query="), BingChain, BingEscapes};
}

} // namespace tarnel
