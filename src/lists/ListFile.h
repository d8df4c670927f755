#pragma once

#include <QByteArray>
#include <QString>

namespace tarnel {

// The encodings a list file can be written in. The program writes AnsiOrUtf8; the others
// are offered where the user saves the suggestion list under a name of his own.
enum class ListFileEncoding {
    // The program's own files: Windows-1252 without a mark as ever, unless the code page
    // cannot hold the text; then UTF-8 with its mark, so that no character is lost.
    AnsiOrUtf8,
    Ansi, // Windows-1252 with best-fit substitutes, no mark
    Ascii, // 7 bits: substitutes, base letters, "?" for the rest; no mark
    Utf16Le, // FF FE, then UTF-16 little-endian
    Utf16Be, // FE FF, then UTF-16 big-endian
    Utf8, // EF BB BF, then UTF-8
    Utf7, // the UTF-7 signature (an encoded U+FEFF), then UTF-7
};

// Reads a list file whole and decodes it: a byte-order mark selects UTF-16 LE (FF FE),
// UTF-16 BE (FE FF) or UTF-8 (EF BB BF; strict: a file that says it is UTF-8 and is not
// is read as nothing, never as an empty list); without one every byte is a Windows-1252
// character, so a file that begins with "+/v8" is plain text, whatever a UTF-7 writer
// would have meant by it. The mark is not part of the text; a NUL is kept here and ends
// the text when a list takes it.
// Throws AppError "Datei %s kann nicht geöffnet werden. %s", and "Datei %s kann nicht
// gelesen werden. Zeile %d ist kein gültiges UTF-8, obwohl die Datei mit der
// UTF-8-Kennung beginnt."
QString ReadListFile(const QString& fileName);

// What DecodeListFile throws for text behind a UTF-8 mark that is not UTF-8: the line
// (from 1, CR LF, CR and LF each ending one) that holds the first bad sequence.
struct NotUtf8 {
    qsizetype line;
};
QString DecodeListFile(const QByteArray& bytes);

// The bytes of a list file holding the text, mark included; a lone surrogate is written
// as U+FFFD (ReplaceLoneSurrogates), "?" in the code pages. The encodings with a
// byte-order mark read back to the same text; Ansi gives the text with its substitutes;
// Ascii and Utf7 (for other programs) read back as the code page holds their bytes.
QByteArray EncodeListFile(const QString& text, ListFileEncoding encoding);

// Whether the encoding holds every character of the text: false for Ansi and Ascii when
// a character would become a substitute ("Ł" an "L", "€" a "?" in ASCII). The Unicode
// encodings hold all a user can type; AnsiOrUtf8 turns to UTF-8 where needed.
bool HoldsEveryCharacter(const QString& text, ListFileEncoding encoding);

// Writes the text (in Windows-1252 without a mark, or UTF-8 with its mark where the code
// page cannot hold it, unless told otherwise) through a temporary file that replaces
// the target only when every byte is written.
// Throws AppError "Datei "%s" kann nicht erstellt werden. %s" or "Stream-Schreibfehler".
void WriteListFile(
    const QString& fileName, const QString& text, ListFileEncoding encoding = ListFileEncoding::AnsiOrUtf8);

} // namespace tarnel
