#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace tarnel {

// UTF-7 (RFC 2152): 7-bit text in which letters, digits, blanks, line breaks and the
// usual punctuation stand as themselves and every other UTF-16 unit goes, in runs, in
// modified base64 between "+" and "-". "+" itself is written "+-".

// Every base64 run is closed with "-", the end of the text included, so that no reader
// can take the character behind it as part of the run.
QByteArray EncodeUtf7(QStringView text);

// Strict: a byte above 7F, a run whose bits do not fill whole units or whose spare bits
// are not zero gives no text at all. A byte below 80 other than "+" is taken as itself.
std::optional<QString> DecodeUtf7(QByteArrayView bytes);

} // namespace tarnel
