/*
 * GoogleTest finds these PrintTo overloads by argument-dependent lookup, so they must stand in the
 * namespace of the Qt types.
 */
#pragma once

// Lets GoogleTest print Qt strings readably in failure messages.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}
// Quotes keep empty items visible: a and an empty string print as {"a" "" }.
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (const QString& item : list)
        *os << '"' << item.toStdString() << "\" ";
    *os << '}';
}
QT_END_NAMESPACE
