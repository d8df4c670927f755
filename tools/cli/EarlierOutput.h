#pragma once

#include <QByteArray>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tarnel::cli {

// The suggestions of an earlier output of "tarnel-cli suggest", whatever format it was
// written in. The format is told by the content: an Excel workbook (a zip archive),
// JSON (an array of keyword objects), CSV (the header "keyword,suggestion"), else text
// (one suggestion a line). Throws AppError with the German reason when the file cannot
// be read or is none of them.
QSet<QString> ReadEarlierSuggestions(const QString& fileName);

// The same for the file's bytes; fileName only names the file in messages.
QSet<QString> EarlierSuggestions(const QByteArray& bytes, const QString& fileName);

// The records of an RFC 4180 text (CR LF or LF between records, quotes doubled inside
// quoted fields). Nothing when a quote is not closed or stray text follows one.
std::optional<QList<QStringList>> ParseCsvRecords(QStringView text);

} // namespace tarnel::cli
