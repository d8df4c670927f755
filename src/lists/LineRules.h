#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tarnel {

// The text up to its first NUL character, which ends a text wherever it stands.
QStringView UpToNul(QStringView text);

// Cuts a text into lines the way a list takes a whole text: CR LF, a lone CR and a
// lone LF each end a line, a break at the very end adds no empty line, NUL ends it.
QStringList SplitListText(QStringView text);

// The same text with every break written as CR LF (LF CR is two breaks), cut at NUL.
QString WithCrLfBreaks(QStringView text);
// The same; a text that needs no change is returned without a copy.
QString WithCrLfBreaks(const QString& text);

// Whether a list's text has no line with anything but blanks in it: such a list is
// empty to the user, whatever breaks and blanks it holds (up to a NUL, as ever).
bool HoldsNoText(QStringView text);

inline const QString CrLf = QStringLiteral("\r\n");

} // namespace tarnel
