#pragma once

#include <QByteArray>
#include <QString>

namespace tarnel {

// Reads a list file whole and decodes it: a byte-order mark selects UTF-16 LE (FF FE),
// UTF-16 BE (FE FF) or UTF-8 (EF BB BF; strict, so invalid UTF-8 gives an empty text);
// without one every byte is a Windows-1252 character. The mark is not part of the
// text; a NUL is kept here and ends the text when a list takes it.
// Throws AppError "Datei %s kann nicht geöffnet werden. %s".
QString ReadListFile(const QString& fileName);
QString DecodeListFile(const QByteArray& bytes);

// Writes the text in Windows-1252 with best-fit substitutes, without a mark, through a
// temporary file that replaces the target only when every byte is written.
// Throws AppError "Datei "%s" kann nicht erstellt werden. %s" or "Stream-Schreibfehler".
void WriteListFile(const QString& fileName, const QString& text);

} // namespace tarnel
