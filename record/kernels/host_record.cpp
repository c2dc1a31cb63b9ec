#include "record/kernels/host_record.h"

#include <cstring>

namespace tallow::record {

bool whole_record_template(std::string_view tmpl, std::string_view *cut) noexcept {
    if (tmpl.empty() || tmpl.size() > 255) return false;
    // Most templates are a few bytes long: a loop finds their end sooner than a call.
    std::size_t end = 0;
    if (tmpl.size() <= 16) {
        while (end < tmpl.size() && tmpl[end] != 0) ++end;
    } else {
        const void *zero = std::memchr(tmpl.data(), 0, tmpl.size());
        end = zero != nullptr ? static_cast<std::size_t>(static_cast<const char *>(zero) - tmpl.data()) : tmpl.size();
    }
    *cut = tmpl.substr(0, end);
    return true;
}

}  // namespace tallow::record
