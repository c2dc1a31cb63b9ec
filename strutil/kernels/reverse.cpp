#include "strutil/kernels/reverse.h"

#include <algorithm>

namespace tallow::strutil {

void reverse_bytes(std::string_view s, char *out) noexcept { std::reverse_copy(s.begin(), s.end(), out); }

}  // namespace tallow::strutil
