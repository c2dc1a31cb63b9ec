/*
 * Sums a template's record bytes and items entry by entry, and writes both results only once the
 * whole template has been read without a fault.
 */
#include "record/kernels/template_reader.h"

namespace tallow::record {

std::int16_t template_record_size(const std::uint8_t *bytes, std::uint16_t len, std::uint16_t *size,
                                  std::uint16_t *items) noexcept {
    TemplateReader reader(bytes, len);
    std::uint16_t total = 0, count = 0;
    for (Step s; (s = reader.next_entry()) != Step::End;) {
        if (s == Step::Fault) return -1;
        const Entry &e = reader.entry();
        total = static_cast<std::uint16_t>(total + e.count() * item_size(e.code));
        count = static_cast<std::uint16_t>(count + e.count());
    }
    // Zero comes from a template without entries or from a wrapped sum: "R8192#" needs 65536
    // bytes, which becomes 0.
    if (total == 0) return -1;
    *size = total;
    *items = count;
    return 0;
}

}  // namespace tallow::record
