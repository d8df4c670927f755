#pragma once

#include <QByteArray>
#include <QString>

namespace tarnel {

// Reads a list file whole and decodes it: a byte-order mark selects UTF-16 LE, UTF-16
// BE or UTF-8 (strict: invalid gives an empty text); without one, Windows-1252.
// Throws AppError "Datei %s kann nicht geöffnet werden. %s".
QString ReadListFile(const QString& fileName);
QString DecodeListFile(const QByteArray& bytes);

// Writes the text in Windows-1252 without a mark, through a temporary file that
// replaces the target only when every byte is written.
// Throws AppError "Datei "%s" kann nicht erstellt werden. %s" or "Stream-Schreibfehler".
void WriteListFile(const QString& fileName, const QString& text);

} // namespace tarnel
