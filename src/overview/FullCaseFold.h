#pragma once

#include <QString>

namespace tarnel {

// The text with Unicode's full case folding, for matching without regard to case:
// "WEISS", "Weiß" and "weiss" all become "weiss", "ẞ" becomes "ss" and "ﬁ" becomes "fi".
// The toolkit's own folding is the simple one, which keeps "ß" as it is.
QString FullCaseFolded(const QString& text);

} // namespace tarnel
