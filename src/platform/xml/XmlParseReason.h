#pragma once

#include <QString>

struct _xmlError;

namespace tarnel {

// The reason of a parse failure in German for the faults a downloaded feed typically
// has; libxml2's own wording for the rare rest.
QString XmlParseReason(const _xmlError& error);

} // namespace tarnel
