// Room call/: any export of the export table from the command line: `exports` and
// `call`, each argument read by its kind, host records laid out for the record exports,
// and the results shown. This room is the only one that makes host strings; the others
// reach an export only through a BoundCall. It uses the root's messages and argument
// helpers, records/ for item types and values, and output/ for what it writes.
//
// An export of the export table bound to its arguments: the tool calls every export
// this way, so that a command needs only the export's name and its arguments' kinds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frame/export_table.h"
#include "tallow11/tallow11.h"

namespace tallow::cli {

// The table's entry for `name`; a usage error when this build's table has no such
// export (the export has not been built into the library).
const frame::ExportEntry &require_export(std::string_view name);

// A host string owned by the tool: ended with tallow_str_free when it goes.
class OwnedString {
public:
    OwnedString() = default;
    explicit OwnedString(HostString h) noexcept : h_(h) {}
    ~OwnedString() { tallow_str_free(h_); }
    OwnedString(OwnedString &&other) noexcept : h_(other.release()) {}
    OwnedString &operator=(OwnedString &&other) noexcept {
        if (this != &other) {
            tallow_str_free(h_);
            h_ = other.release();
        }
        return *this;
    }
    HostString get() const noexcept { return h_; }
    HostString release() noexcept {
        HostString h = h_;
        h_ = 0;
        return h;
    }
    std::string_view bytes() const noexcept;

private:
    HostString h_ = 0;
};

// A new string variable holding `bytes`; a usage error when the host cannot make it.
OwnedString new_variable(std::string_view bytes);

class BoundCall {
public:
    explicit BoundCall(const frame::ExportEntry &entry) noexcept : entry_(entry) {}

    const frame::ExportEntry &entry() const noexcept { return entry_; }

    // Argument i (from 0) as a new string variable holding `bytes`, owned by the call.
    void bind_string(std::size_t i, std::string_view bytes);
    // Argument i as a handle that the caller keeps.
    void bind_handle(std::size_t i, HostString h);
    // Argument i as a 16-bit integer: by value or by reference, as its kind says.
    void bind_int16(std::size_t i, std::int16_t value);
    // Argument i as a reference to a 32-bit integer.
    void bind_int32(std::size_t i, std::int32_t value);
    // Argument i as an address or a raw word (a Value or a host record).
    void bind_word(std::size_t i, std::uintptr_t word);

    // The handle of string argument i.
    HostString handle(std::size_t i) const noexcept { return static_cast<HostString>(argv_[i]); }

    // Calls the export; the result widened to 64 bits (a handle for a string result).
    std::int64_t invoke() const { return entry_.invoke(argv_); }

private:
    void expect(std::size_t i, frame::ArgKind a, frame::ArgKind b) const;

    const frame::ExportEntry &entry_;
    std::uintptr_t argv_[frame::kMaxArgs] = {};
    OwnedString strings_[frame::kMaxArgs];
    std::int16_t int16_cells_[frame::kMaxArgs] = {};
    std::int32_t int32_cells_[frame::kMaxArgs] = {};
};

}  // namespace tallow::cli
