/*
 * Moves values between a list of strings and a block of host memory, walking the layout's runs
 * field by field. For each string slot the tool makes its own variables, puts the first handle
 * into the block and also appends it to slots_, in slot order. values and the destructor walk the
 * runs in that same order and compare slot with slots_ to see whether a fetch put in another
 * string. So a record should be filled by one call of store or prepare_fetch, not both, and the
 * layout must outlive it.
 */
#include "cli/call/host_record.h"

#include <cstring>

#include "cli/call/bound_call.h"
#include "cli/failure.h"

namespace tallow::cli {

// Two bytes more than the fields need: SS_FETCHALL takes a fixed-length field only when
// its end lies below the block's last byte, and checks that the cursor has not passed the
// last byte before every template character, trailing prefixes included.
HostRecord::HostRecord(const HostLayout &layout) : layout_(layout), block_(tallow_block_new(layout.size + 2)) {
    if (block_ == nullptr) usage_error("out of memory for the host record");
}

HostRecord::~HostRecord() {
    // a string that a fetch made for a slot is the program's as much as the tool's own
    std::size_t slot_index = 0;
    for (const HostRun &run : layout_.runs) {
        if (run.type.fixed || run.type.numeric()) continue;
        for (std::uint32_t f = 0; f < run.fields; ++f, ++slot_index) {
            HostString h = slot(run.offset + f * 4);
            // A handle equal to the tool's own is skipped here because strings_ holds it and the
            // next loop frees it; freeing it in both places would end it twice.
            if (h != 0 && (slot_index >= slots_.size() || h != slots_[slot_index])) tallow_str_free(h);
        }
    }
    for (HostString h : strings_) tallow_str_free(h);
    tallow_block_free(block_);
}

HostString HostRecord::slot(std::uint32_t offset) const noexcept {
    HostString h;
    // Copied bytewise, since a template can place a slot at an offset that is not aligned for a
    // handle.
    std::memcpy(&h, at(offset), sizeof h);
    return h;
}

HostString HostRecord::new_strings(std::uint32_t count) {
    // The limit is tested before the cast to 16 bits, which would otherwise turn a count of 65537
    // into a run of 1.
    HostString first = count > 65535 ? 0
                       : count == 1  ? tallow_str_new(nullptr, 0)
                                     : tallow_str_run(static_cast<std::uint16_t>(count));
    if (first == 0) usage_error("out of host strings for the record's string slots");
    // Each handle of the run is recorded for the destructor: a first handle of 100 and a count of
    // 3 give 100, 102 and 104.
    for (std::uint32_t k = 0; k < count; ++k) strings_.push_back(first + 2 * k);
    return first;
}

void HostRecord::store(const std::vector<std::string> &values) {
    for (const HostRun &run : layout_.runs) {
        for (std::uint32_t f = 0; f < run.fields; ++f) {
            std::uint8_t *field = at(run.offset + f * run.field_size);
            // first_item counts from 1. With first_item 3 and one value per field, field 2 takes
            // values[4]. The list must hold a value for every item of the layout.
            const std::string *value = &values[run.first_item - 1 + f * run.per_field];
            if (run.type.numeric()) {
                std::memcpy(field, value->data(), run.field_size);
            } else if (run.type.fixed) {
                // Spaces go in first, so a shorter value is padded on the right. The value must
                // not be longer than the field.
                std::memset(field, ' ', run.field_size);
                std::memcpy(field, value->data(), value->size());
            } else {
                HostString first = new_strings(run.per_field);
                slots_.push_back(first);
                for (std::uint32_t k = 0; k < run.per_field; ++k, ++value)
                    if (tallow_str_assign(first + 2 * k, value->data(), value->size()) != 0)
                        usage_error("out of memory for host strings");
                std::memcpy(field, &first, sizeof first);
            }
        }
    }
}

// Numeric fields are left as they are, which is zero in a new record.
void HostRecord::prepare_fetch() {
    for (const HostRun &run : layout_.runs) {
        if (run.type.numeric()) continue;
        if (run.type.fixed) {
            std::memset(at(run.offset), ' ', std::size_t{run.fields} * run.field_size);
            continue;
        }
        for (std::uint32_t f = 0; f < run.fields; ++f) {
            HostString first = new_strings(run.per_field);
            slots_.push_back(first);
            std::memcpy(at(run.offset + f * 4), &first, sizeof first);
        }
    }
}

std::vector<std::string> HostRecord::values() const {
    std::vector<std::string> values;
    values.reserve(layout_.values);
    std::size_t slot_index = 0;
    for (const HostRun &run : layout_.runs) {
        for (std::uint32_t f = 0; f < run.fields; ++f) {
            const std::uint8_t *field = at(run.offset + f * run.field_size);
            if (run.type.numeric() || run.type.fixed) {
                // A fixed-length field is returned at full width, with its trailing spaces.
                values.emplace_back(reinterpret_cast<const char *>(field), run.field_size);
                continue;
            }
            // the tool's own variables; a slot the fetch emptied reads as the null handle,
            // and a string it made in place of the tool's is read from the slot
            HostString h = slot(run.offset + f * 4);
            HostString first = slot_index < slots_.size() ? slots_[slot_index] : 0;
            ++slot_index;
            // The tool's own handle stands unless the slot holds a different one that is not null:
            // with 100 in slots_, a slot of 0 still reads string 100, while a slot of 140 reads
            // string 140.
            if (h != 0 && h != first) first = h;
            for (std::uint32_t k = 0; k < run.per_field; ++k) {
                HostString s = first == 0 ? 0 : first + 2 * k;
                const char *data = tallow_str_data(s);
                values.emplace_back(data == nullptr ? std::string() : std::string(data, tallow_str_len(s)));
            }
        }
    }
    return values;
}

int store_all(const HostRecord &host, const std::string &tmpl, HostString record) {
    BoundCall call(require_export("SS_STOREALL"));
    call.bind_word(0, reinterpret_cast<std::uintptr_t>(host.address()));
    call.bind_string(1, tmpl);
    // Bound by handle so that the caller can read the stored record afterwards; the template's
    // string belongs to the call and ends with it.
    call.bind_handle(2, record);
    return static_cast<int>(call.invoke());
}

int fetch_all(std::string_view record, const std::string &tmpl, const HostRecord &host) {
    BoundCall call(require_export("SS_FETCHALL"));
    call.bind_string(0, record);
    call.bind_string(1, tmpl);
    call.bind_word(2, reinterpret_cast<std::uintptr_t>(host.address()));
    return static_cast<int>(call.invoke());
}

}  // namespace tallow::cli
