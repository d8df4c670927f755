#pragma once

#include <QString>

namespace tarnel {

// Whether XML 1.0 can hold the UTF-16 code unit at `at` of `text`: not a control
// character other than TAB, LF and CR, not U+FFFE or U+FFFF, and not half of a
// surrogate pair whose other half is missing.
bool IsXmlCharacterAt(const QString& text, qsizetype at);

// A cell's text as a workbook holds it, so that every reader gets back exactly the
// text: each character XML 1.0 cannot hold becomes "_xHHHH_" (its UTF-16 code unit in
// four upper-case hex digits), and a "_" that would otherwise be read as the start of
// such an escape becomes "_x005F_". TAB, LF and CR stay as they are.
QString EncodeXlsxText(const QString& text);

// The text of a workbook's cell with its escapes undone: "_xHHHH_" (hex digits in
// either case) is the code unit U+HHHH; anything else stays as it is.
QString DecodeXlsxText(const QString& text);

} // namespace tarnel
