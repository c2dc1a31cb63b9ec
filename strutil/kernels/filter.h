// Filtering: the bytes of a string that are in a character set (leave-only), or that are
// not (strip-out), in their order.
#pragma once

#include <cstddef>
#include <string_view>

#include "strutil/kernels/char_set.h"

namespace tallow::strutil {

// Writes the bytes of `s` that are members of `taken` into `out`, in their order, and
// returns how many there are. `out` needs room for s.size() bytes: the bytes after the
// result are scratch. `out` may be s.data() itself: the write position never passes the
// read position, and a block is read whole before any of it is written. Reads the table
// once per byte, and 16 bytes at a time where the processor allows.
std::size_t gather_members(std::string_view s, const ByteSet &taken, char *out) noexcept;

// The bytes of `s` in `set` (keep) or not in it (!keep) into `out` (room for s.size()
// bytes), their count returned: a scan of the set per byte for short texts, a table
// built once for longer ones.
std::size_t filter(std::string_view s, std::string_view set, bool keep, char *out) noexcept;

}  // namespace tallow::strutil
