#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tarnel::automation {

// Writes a value in the driver's pure-ASCII form: every code unit below 32 or above
// 126 and every backslash as an escape, and a blank at the very end as \s, so that
// the value survives editors and line-based comparisons unchanged.
QString EscapeValue(QStringView value);

// Reads a TEXT argument. Returns nothing when a backslash is followed by anything
// but r, n, t, s, \ or u and four hexadecimal digits.
std::optional<QString> UnescapeText(QStringView text);

} // namespace tarnel::automation
