// A host record laid out by a template, in a block of host memory, together with the
// string variables behind its string slots. It owns the block and the strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/records/record_layout.h"
#include "tallow11/tallow11.h"

namespace tallow::cli {

class HostRecord {
public:
    // A zero-filled host record of the layout's size, in a block two bytes larger.
    explicit HostRecord(const HostLayout &layout);
    ~HostRecord();
    HostRecord(const HostRecord &) = delete;
    HostRecord &operator=(const HostRecord &) = delete;

    void *address() const noexcept { return block_; }

    // Writes one value per item, in item order, each the bytes of encode_value: numbers
    // as they are, fixed-length fields padded on the right with spaces, and each string
    // slot the handle of new variables holding its strings (a run of them when the slot
    // stands for more than one string).
    void store(const std::vector<std::string> &values);

    // Makes the record ready to be fetched into: fixed-length fields all spaces, every
    // string slot the handle of empty variables of the tool's own, so that the fetch
    // replaces their contents and every string stays apart from the others.
    void prepare_fetch();

    // One value per item, in item order, in the form encode_value gives.
    std::vector<std::string> values() const;

private:
    // Empty variables for one slot: a run of `count` handles 2 apart, or 0.
    HostString new_strings(std::uint32_t count);
    std::uint8_t *at(std::uint32_t offset) const noexcept { return static_cast<std::uint8_t *>(block_) + offset; }
    HostString slot(std::uint32_t offset) const noexcept;

    const HostLayout &layout_;
    void *block_;
    std::vector<HostString> strings_;  // every variable made for the slots, each to be ended
    std::vector<HostString> slots_;    // the first handle put into each slot, in slot order
};

// SS_STOREALL, through the export table, from `host` into the string variable `record`
// with the template `tmpl`; its result code.
int store_all(const HostRecord &host, const std::string &tmpl, HostString record);

// SS_FETCHALL, through the export table, from the bytes `record` into `host` with the
// template `tmpl`; its result code.
int fetch_all(std::string_view record, const std::string &tmpl, const HostRecord &host);

}  // namespace tallow::cli
