/*
 * Turns lists of values into record strings and back for one template. The constructor scans the
 * template once into a layout, and each pack or unpack builds its own HostRecord from that layout.
 * pack treats a nonzero code as a failure, while unpack hands the code back beside the values.
 */
#include "cli/record_codec.h"

#include "cli/bound_call.h"
#include "cli/failure.h"
#include "cli/host_record.h"

namespace tallow::cli {

// Each initialiser reads the one before it, so the members must be declared in the order tmpl_,
// scan_, layout_.
RecordCodec::RecordCodec(std::string tmpl)
    : tmpl_(std::move(tmpl)), scan_(scan_template(tmpl_, TemplateEnd::FirstZero)), layout_(lay_out_host_record(scan_)) {
    types_.reserve(layout_.values);
    // One entry per value, so that types_[i] is the type of values[i]: a run of three values adds
    // its type three times.
    for (const HostRun &run : layout_.runs) types_.insert(types_.end(), run.values(), run.type);
}

// A string costs 2 bytes besides its own: 7 and "hello" under '%$' come to 2 + (2 + 5) = 9.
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
    HostRecord host(layout_);
    host.store(values);
    OwnedString record = new_variable("");
    if (int rc = store_all(host, tmpl_, record.get()); rc != 0) {
        // The size is worked out only after a failure, to tell a record that is too long from
        // other causes.
        std::size_t size = packed_size(values);
        if (size > 65535)
            throw Failure{kExitRecord, "SS_STOREALL returned " + std::to_string(rc) + ": the record string would be " +
                                           std::to_string(size) + " bytes, more than the 65535 a string holds"};
        record_error("SS_STOREALL", rc);
    }
    return std::string(record.bytes());
}

RecordCodec::Unpacked RecordCodec::unpack(std::string_view record) const {
    HostRecord host(layout_);
    host.prepare_fetch();
    Unpacked result;
    result.code = fetch_all(record, tmpl_, host);
    result.values = host.values();
    return result;
}

}  // namespace tallow::cli
