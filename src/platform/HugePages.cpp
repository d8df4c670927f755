/*
 * Rounds a buffer inward to 2 MiB boundaries and advises the kernel about that range alone.
 */
#include "platform/HugePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace tarnel {

void PreferHugePages(void* data, qsizetype bytes)
{
    constexpr std::uintptr_t HugePage = 2 * 1024 * 1024;
    // Below 8 MiB nothing is asked; from there on at least three whole blocks fit.
    if (bytes < qsizetype(4 * HugePage))
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t last = (begin + static_cast<std::uintptr_t>(bytes)) & ~(HugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // advice only: failure is fine
}

} // namespace tarnel
