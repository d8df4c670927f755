#pragma once

#include "Command.h"

#include <QStringList>
#include <QStringView>

namespace tarnel::automation {

// Reads one input line (without its LF). A CR before the LF and blanks at the end of
// the line are not part of it: a blank that ends a TEXT is written \s. encodings is
// the save dialog's encoding list, which tells an ENCODING after a PATH apart from
// the last word of the path.
Command ParseCommand(QStringView line, const QStringList& encodings);

} // namespace tarnel::automation
