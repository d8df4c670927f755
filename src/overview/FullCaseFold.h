#pragma once

#include <QString>

namespace tarnel {

// The text with Unicode's full case folding, for matching without regard to case:
// "WEISS", "Weiß" and "weiss" all become "weiss", "ẞ" becomes "ss" and "ﬁ" becomes "fi".
// The toolkit's own folding is the simple one, which keeps "ß" as it is.
QString FullCaseFolded(const QString& text);

// The text as matching compares it: fully case folded and composed, so that "Ü",
// "ü" and "u" followed by a combining diaeresis all match.
QString MatchingForm(const QString& text);

} // namespace tarnel
