#pragma once

#include <QString>

namespace tarnel {

// The text with every UTF-16 unit D800–DFFF that is not half of a pair replaced by
// U+FFFD; a pair stays the character it is. No encoding can write such a unit as it
// is (UTF-8 would get "?", JSON "\ud800", UTF-16 and UTF-7 an ill-formed file), so
// every writer of the program and the history take the text through this first, and
// all of them hold the same U+FFFD. A text without one comes back as it was, unshared.
QString ReplaceLoneSurrogates(QString text);

} // namespace tarnel
