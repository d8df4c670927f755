#pragma once

#include "lists/TextList.h"

namespace tarnel {

// Removes every line that equals an earlier line (exact, case-sensitive, as Line()
// reads it), keeping the first occurrence and the order.
void KillDuplicates(TextList& list);

} // namespace tarnel
