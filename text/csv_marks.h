// The block scan under the CSV reader and writer: which of 64 bytes are one of four (the
// quote, the delimiter, CR and LF), by the widest compare-and-mask vectors the processor
// runs, chosen once at first use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tallow::text::detail {

// Bit i set where byte i of the 64 at `p` equals one of bytes[0..3]; all 64 are read.
using Marks64 = std::uint64_t (*)(const char *p, const char bytes[4]) noexcept;

// The scans of each processor kind; nullptr where this build or processor has none.
Marks64 marks64_sse2() noexcept;
Marks64 marks64_avx2() noexcept;

// The one in use, and its name.
Marks64 marks64() noexcept;
const char *marks64_name() noexcept;

// The marks of the n (< 64) bytes at `p`, read through a copy padded with a byte that is
// none of the four, so that nothing past the text is loaded.
std::uint64_t marks_of_tail(const char *p, std::size_t n, const char bytes[4]) noexcept;

// Offset of the first of the four in the n bytes at `p`, or n.
std::size_t first_mark(const char *p, std::size_t n, const char bytes[4]) noexcept;

}  // namespace tallow::text::detail
