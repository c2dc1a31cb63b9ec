#include "record/kernels/host_record.h"

#include <cstring>

namespace tallow::record {

bool whole_record_template(std::string_view tmpl, std::string_view *cut) noexcept {
    if (tmpl.empty() || tmpl.size() > 255) return false;
    const void *zero = std::memchr(tmpl.data(), 0, tmpl.size());
    *cut = tmpl.substr(0, zero != nullptr ? static_cast<std::size_t>(static_cast<const char *>(zero) - tmpl.data())
                                          : tmpl.size());
    return true;
}

}  // namespace tallow::record
