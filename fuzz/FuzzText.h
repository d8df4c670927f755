#pragma once

// Pieces of text that the targets build from the fuzz input.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

// Makes every byte one of `allowed`.
inline QByteArray MapInto(const std::string& raw, QByteArrayView allowed)
{
    QByteArray mapped;
    for (const char c : raw)
        mapped += allowed[static_cast<unsigned char>(c) % allowed.size()];
    return mapped;
}

// Blanks and tabs off both ends, as a header field's value loses them.
inline QByteArray TrimBlanks(QByteArray text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// Up to two blanks or tabs, as may stand around a header's separators.
inline QByteArray Blanks(FuzzedDataProvider& in)
{
    return MapInto(in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, 2)), " \t");
}

// Controls and what lies outside ASCII as \uHHHH, so that a report shows the text exactly.
inline QString Shown(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}
