/*
 * Binds one template to the packing and unpacking of whole record strings. The constructor derives
 * the scan, the host layout and a flat list of item types once, and pack and unpack then reuse
 * them unchanged for any number of records. Values cross this boundary as byte strings, one per
 * item, and become typed Values only around the library calls.
 */
#include "cli/records/record_codec.h"

#include <stdexcept>

#include "cli/failure.h"
#include "cli/records/item_value.h"

namespace tallow::cli {

// The initializers read tmpl_, not the parameter, which has been moved from. They also rely on the
// members being declared in this order: tmpl_ before whole_ and scan_, and scan_ before layout_.
RecordCodec::RecordCodec(std::string tmpl)
    : tmpl_(std::move(tmpl)), whole_(tmpl_), scan_(scan_template(tmpl_, TemplateEnd::FirstZero)),
      layout_(lay_out_host_record(scan_)) {
    types_.reserve(layout_.values);
    // Spreads each run into one entry per value, so that types_ can be indexed by item number less
    // one.
    for (const HostRun &run : layout_.runs) types_.insert(types_.end(), run.values(), run.type);
}

// For the types %, $*5, $ and the values 7, "AB   ", "hello" this gives 2 + (2 + 2) + (2 + 5) =
// 13.
std::size_t RecordCodec::packed_size(const std::vector<std::string> &values) const noexcept {
    std::size_t size = 0;
    for (std::size_t i = 0; i < values.size() && i < types_.size(); ++i) {
        if (types_[i].numeric()) {
            size += types_[i].size();
            continue;
        }
        std::size_t len = values[i].size();
        if (types_[i].fixed)  // a fixed field goes without its trailing spaces
            while (len > 0 && values[i][len - 1] == ' ') --len;
        size += 2 + len;
    }
    return size;
}

std::string RecordCodec::pack(const std::vector<std::string> &values) const {
    std::vector<Value> typed;
    typed.reserve(values.size());
    // types_ is indexed without a check, so the caller must have matched the number of values to
    // values() beforehand.
    for (std::size_t i = 0; i < values.size(); ++i) typed.push_back(value_of_bytes(types_[i], values[i]));
    try {
        return tallow::pack(whole_, typed);
    } catch (const RecordError &e) {
        record_error("SS_STOREALL", e.code());
    } catch (const std::length_error &) {
        throw Failure{kExitRecord, "SS_STOREALL returned -3: the record string would be " +
                                       std::to_string(packed_size(values)) + " bytes, more than the 65535 a string holds"};
    }
}

RecordCodec::Unpacked RecordCodec::unpack(std::string_view record) const {
    Unpacked result;
    std::vector<Value> values;
    try {
        values = tallow::unpack(whole_, record);
    } catch (const RecordError &e) {
        // A refusal is returned as a code with no values, not thrown as in pack, so callers must
        // test `code` before using the rest.
        result.code = e.code();
        return result;
    }
    // Items the record does not reach read as a fresh host record holds them; a fixed
    // field the tool shows as spaces, as a fetch would have padded it.
    RecordWalk walk = walk_record(scan_, record);
    std::size_t reached = walk.items.size();
    result.items_reached = reached;
    result.end = walk.end;
    result.values.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i >= reached && types_[i].fixed) result.values.emplace_back(types_[i].width, ' ');
        else result.values.push_back(bytes_of_value(values[i]));
    }
    return result;
}

}  // namespace tallow::cli
