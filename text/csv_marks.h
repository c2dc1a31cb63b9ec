// The block scan under the CSV reader and writer: which of 64 bytes are one of four (the
// quote, the delimiter, CR and LF), by the widest compare-and-mask vectors the processor
// runs, chosen once at first use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tallow::text::detail {

// Marks `words` blocks of 64 bytes from `p` (all readable): bit i of out[k] set where
// byte 64k + i equals one of bytes[0..3].
using MarksRun = void (*)(const char *p, std::size_t words, const char bytes[4], std::uint64_t *out) noexcept;

// The scans of each processor kind; nullptr where this build or processor has none.
MarksRun marks_sse2() noexcept;
MarksRun marks_avx2() noexcept;

// The one in use, and its name.
MarksRun marks() noexcept;
const char *marks_name() noexcept;

// The marks of the n (< 64) bytes at `p`, read through a copy padded with a byte that is
// none of the four, so that nothing past the text is loaded.
std::uint64_t marks_of_tail(const char *p, std::size_t n, const char bytes[4]) noexcept;

// Offset of the first of the four in the n bytes at `p`, or n.
std::size_t first_mark(const char *p, std::size_t n, const char bytes[4]) noexcept;

}  // namespace tallow::text::detail
