// Large arrays backed by huge pages where the system allows it: fewer page faults when a
// column of millions of values is first written.
#pragma once

#include <cstddef>

namespace tallow::platform {

// Asks the system to back the whole 2 MiB pages inside [p, p + n) with huge pages, before
// they are first touched. A hint: nothing changes when the system declines or the range
// holds no whole huge page.
void advise_huge_pages(void *p, std::size_t n) noexcept;

}  // namespace tallow::platform
