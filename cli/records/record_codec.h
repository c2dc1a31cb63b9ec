// One template's record strings packed from values and unpacked into them, the whole
// record at once, as SS_STOREALL and SS_FETCHALL do, through the C++ interface's pack and
// unpack. The record commands use one codec for a single record and for every record of
// a stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/records/record_layout.h"
#include "tallow11/tallow11.hpp"

namespace tallow::cli {

class RecordCodec {
public:
    // Reads the template (up to its first zero byte, as the whole-record functions do)
    // and lays out its host record; a usage error when no host record can hold it.
    explicit RecordCodec(std::string tmpl);

    const std::string &tmpl() const noexcept { return tmpl_; }
    const TemplateScan &scan() const noexcept { return scan_; }
    const HostLayout &layout() const noexcept { return layout_; }
    // The values a record takes: one per item of the host record.
    std::uint32_t values() const noexcept { return layout_.values; }
    // The type of value i (from 0).
    const ItemType &type_of(std::size_t i) const noexcept { return types_[i]; }

    // The record string of `values` (one per item, each in the form encode_value gives).
    // A failure (exit 1) naming the export's result code when it refuses; one that says
    // so when the record string would pass the 65535 bytes a string holds.
    std::string pack(const std::vector<std::string> &values) const;

    // The values of `record` (one per item; items the record does not reach read as 0,
    // spaces or empty) and SS_FETCHALL's result code.
    struct Unpacked {
        std::vector<std::string> values;
        int code = 0;
        std::size_t items_reached = 0;  // the items that lie wholly inside the record
        std::size_t end = 0;            // the offset just after the last of them
    };
    Unpacked unpack(std::string_view record) const;

    // The record string's size when packed from `values`.
    std::size_t packed_size(const std::vector<std::string> &values) const noexcept;

private:
    std::string tmpl_;
    Template whole_;  // read to its length; pack and unpack end it at its first zero byte
    TemplateScan scan_;
    HostLayout layout_;
    std::vector<ItemType> types_;
};

}  // namespace tallow::cli
