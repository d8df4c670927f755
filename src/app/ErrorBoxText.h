#pragma once

#include <QString>

namespace tarnel {

// The error box's text: the message, with "." appended when its last character's code
// is above that of ".".
QString ErrorBoxText(const QString& message);

// The error box's title: the executable's file name up to its first dot, every letter
// after the first in lower case.
QString ErrorBoxTitle(const QString& executableFileName);

} // namespace tarnel
