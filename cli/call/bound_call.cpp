/*
 * Binds arguments to one entry of the export table and keeps the storage they refer to. Each bind
 * method has expect check the position and kind, then puts one word into argv_: a value, a handle
 * or the address of a cell inside the BoundCall. invoke passes that array on, so the object must
 * stay alive and in place until the call returns.
 */
#include "cli/call/bound_call.h"


#include "cli/failure.h"

namespace tallow::cli {

const frame::ExportEntry &require_export(std::string_view name) {
    const frame::ExportEntry *entry = frame::find_export(name);
    if (entry == nullptr)
        usage_error(std::string(name) + " is not an export of this build (see tallow exports)");
    return *entry;
}

std::string_view OwnedString::bytes() const noexcept {
    const char *data = tallow_str_data(h_);
    // The view points into the host string itself, so it must not be used after the string is
    // freed or changed.
    return data == nullptr ? std::string_view() : std::string_view(data, tallow_str_len(h_));
}

OwnedString new_variable(std::string_view bytes) {
    if (bytes.size() > 65535)
        usage_error("a string of " + std::to_string(bytes.size()) + " bytes; a host string holds at most 65535");
    OwnedString s(tallow_str_new(bytes.data(), bytes.size()));
    if (s.get() == 0) usage_error("out of memory for host strings");
    return s;
}

void BoundCall::expect(std::size_t i, frame::ArgKind a, frame::ArgKind b) const {
    // The index is tested first, so that args is not read past arg_count. A caller that accepts a
    // single kind passes it twice.
    if (i >= entry_.arg_count || (entry_.args[i] != a && entry_.args[i] != b))
        throw Failure{kExitUsage, std::string("internal: argument ") + std::to_string(i + 1) + " of " + entry_.name +
                                      " is not of the kind the command binds"};
}

void BoundCall::bind_string(std::size_t i, std::string_view bytes) {
    expect(i, frame::ArgKind::String, frame::ArgKind::String);
    strings_[i] = new_variable(bytes);
    argv_[i] = strings_[i].get();
}

void BoundCall::bind_handle(std::size_t i, HostString h) {
    expect(i, frame::ArgKind::String, frame::ArgKind::Value);
    argv_[i] = h;
}

void BoundCall::bind_int16(std::size_t i, std::int16_t value) {
    expect(i, frame::ArgKind::Int16, frame::ArgKind::Int16Ref);
    if (entry_.args[i] == frame::ArgKind::Int16) {
        // Going through uint16_t keeps the upper bits of the word clear: -1 is passed as 0xFFFF,
        // not as a word of all ones.
        argv_[i] = static_cast<std::uintptr_t>(static_cast<std::uint16_t>(value));
    } else {
        int16_cells_[i] = value;
        argv_[i] = reinterpret_cast<std::uintptr_t>(&int16_cells_[i]);
    }
}

void BoundCall::bind_int32(std::size_t i, std::int32_t value) {
    expect(i, frame::ArgKind::Int32Ref, frame::ArgKind::Int32Ref);
    int32_cells_[i] = value;
    argv_[i] = reinterpret_cast<std::uintptr_t>(&int32_cells_[i]);
}

void BoundCall::bind_word(std::size_t i, std::uintptr_t word) {
    expect(i, frame::ArgKind::Value, frame::ArgKind::HostRecord);
    argv_[i] = word;
}

}  // namespace tallow::cli
