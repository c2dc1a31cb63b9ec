/*
 * Shrinks a range to its whole 2 MiB pages and passes them to madvise.
 */
#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace tallow::platform {

void advise_huge_pages(void *p, std::size_t n) noexcept {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    // The start rounds up and the end down: 3 to 7 MiB becomes 4 to 6 MiB.
    auto begin = (reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(kHuge - 1);
#ifdef MADV_HUGEPAGE
    if (end > begin) madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)end;
#endif
}

}  // namespace tallow::platform
