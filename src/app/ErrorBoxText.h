#pragma once

#include <QString>

namespace tarnel {

// The error box's text: the message, with "." appended when its last character's code
// is above that of ".".
QString ErrorBoxText(const QString& message);

} // namespace tarnel
