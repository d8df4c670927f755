#pragma once

#include <QString>

namespace tarnel {

// The text as a list file will hold it: every character the code page lacks already
// replaced by its substitute. The exports quote and escape this text, not the grid's,
// because a substitute can be a comma, a quote, "<" or ">" (a full-width "＜" is
// written as "<") and would otherwise reach the file unquoted or unescaped.
QString InListFileCodePage(const QString& text);

} // namespace tarnel
