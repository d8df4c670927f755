#include "net/http/SetCookieParser.h"

#include <algorithm>

namespace tarnel::http {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

class Scanner {
public:
    explicit Scanner(QByteArrayView text)
        : text_(text)
    { }

    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    void next() { ++pos_; }

    void skip(QByteArrayView chars)
    {
        while (!atEnd() && chars.contains(peek()))
            ++pos_;
    }

    // The text up to the next of the stop characters (or the end), without the blanks
    // and tabs around it. Other control characters stay, so that the store can refuse them.
    QByteArray until(QByteArrayView stops)
    {
        qsizetype start = pos_;
        while (!atEnd() && !stops.contains(peek()))
            ++pos_;
        qsizetype end = pos_;
        while (start < end && IsBlank(text_[start]))
            ++start;
        while (end > start && IsBlank(text_[end - 1]))
            --end;
        return text_.sliced(start, end - start).toByteArray();
    }

    // A quoted string starting at the current '"', returned with its quotes and
    // escapes as written; an unterminated one runs to the end.
    QByteArray quoted()
    {
        const qsizetype start = pos_;
        ++pos_;
        while (!atEnd() && peek() != '"') {
            if (peek() == '\\')
                ++pos_;
            if (!atEnd())
                ++pos_;
        }
        if (!atEnd())
            ++pos_;
        return text_.sliced(start, pos_ - start).toByteArray();
    }

private:
    QByteArrayView text_;
    qsizetype pos_ = 0;
};

QByteArray Unquoted(const QByteArray& value)
{
    if (!value.startsWith('"'))
        return value;
    QByteArray plain;
    const qsizetype end = value.size() >= 2 && value.endsWith('"') ? value.size() - 1 : value.size();
    for (qsizetype i = 1; i < end; ++i) {
        if (value[i] == '\\' && i + 1 < end)
            ++i;
        plain.append(value[i]);
    }
    return plain;
}

bool IsWeekdayName(const QByteArray& word)
{
    if (word.size() < 3 || word.size() > 9)
        return false;
    return std::all_of(
        word.begin(), word.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

struct Pair {
    QByteArray name;
    QByteArray value;
    bool hasValue = false;
};

Pair ReadPair(Scanner& in, bool isAttribute)
{
    Pair pair;
    pair.name = in.until("=;,");
    if (in.peek() != '=')
        return pair;
    in.next();
    in.skip(" \t");
    pair.hasValue = true;
    if (in.peek() == '"') {
        pair.value = in.quoted();
        in.until(";,"); // anything after the closing quote is not part of the value
        if (isAttribute)
            pair.value = Unquoted(pair.value);
        return pair;
    }
    pair.value = in.until(";,");
    if (isAttribute && in.peek() == ',' && pair.name.toLower() == "expires" && IsWeekdayName(pair.value)) {
        in.next();
        pair.value += ", " + in.until(";,");
    }
    return pair;
}

} // namespace

const CookieAttribute* ParsedCookie::attribute(QByteArrayView lowerName) const
{
    for (auto it = attributes.crbegin(); it != attributes.crend(); ++it) {
        if (it->name == lowerName)
            return &*it;
    }
    return nullptr;
}

QList<ParsedCookie> ParseSetCookie(QByteArrayView headerValue)
{
    QList<ParsedCookie> cookies;
    Scanner in(headerValue);
    for (;;) {
        in.skip(" \t,");
        if (in.atEnd())
            break;
        Pair first = ReadPair(in, false);
        // NAME=VALUE is required; a bare word is no cookie.
        const bool named = first.hasValue && !first.name.isEmpty();
        ParsedCookie cookie { std::move(first.name), std::move(first.value), {} };
        while (in.peek() == ';') {
            in.next();
            in.skip(" \t");
            if (in.atEnd() || in.peek() == ';' || in.peek() == ',')
                continue;
            Pair attribute = ReadPair(in, true);
            if (!attribute.name.isEmpty())
                cookie.attributes.append({ attribute.name.toLower(), std::move(attribute.value), attribute.hasValue });
        }
        if (named)
            cookies.append(std::move(cookie));
    }
    return cookies;
}

} // namespace tarnel::http
