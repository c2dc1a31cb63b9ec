// The one size limit of the string utilities: every string, argument or result, holds at
// most 65535 bytes. A length beyond it "does not fit" and is refused before anything is
// written.
#pragma once

#include <cstddef>

namespace tallow::strutil {

inline constexpr std::size_t kMaxLength = 65535;

// True when `len` bytes fit in one string.
constexpr bool fits(std::size_t len) noexcept { return len <= kMaxLength; }

}  // namespace tallow::strutil
