#include "strutil/kernels/utf8_reverse.h"

#include <cstdint>
#include <cstring>

#include "strutil/kernels/reverse.h"
#include "strutil/kernels/utf8_text.h"

namespace tallow::strutil {

// Each run of ASCII bytes is reversed whole by the byte kernel into its place from the
// end; each other character is copied there as it is.
void utf8_reverse_chars(std::string_view s, char *out) noexcept {
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        auto c = static_cast<std::uint8_t>(s[i]);
        if (c < 0x80) {
            std::size_t end = skip_ascii(s, i + 1);
            reverse_bytes(s.substr(i, end - i), out + n - end);
            i = end;
            continue;
        }
        char *to = out + n - i;
        const char *from = s.data() + i;
        switch (char_length(c)) {
        case 2: std::memcpy(to - 2, from, 2); i += 2; break;
        case 3: std::memcpy(to - 3, from, 3); i += 3; break;
        default: std::memcpy(to - 4, from, 4); i += 4; break;
        }
    }
}

}  // namespace tallow::strutil
