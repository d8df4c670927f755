#pragma once

#include <QtGlobal>

namespace tarnel {

// Asks the system to back a large buffer that is about to be filled (a file's bytes,
// its decoded text) with huge pages. Loading a big list file otherwise spends most of
// its time in page faults on the fresh buffers, not in decoding. Call it before the
// buffer is first written; it does nothing for small buffers or where the system has
// no huge pages.
void PreferHugePages(void* data, qsizetype bytes);

} // namespace tarnel
