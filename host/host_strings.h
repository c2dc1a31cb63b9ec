// The host string services: the only way the exports reach host strings.
//
// Each export reads its string arguments with host_str_len and host_str_ptr, and hands
// back results through host_str_temp (a new result) or host_str_assign (in place). A
// pointer from host_str_ptr is valid only until the next service that creates, changes
// or releases a string; callers fetch it again after any such service.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/string_store.h"
#include "tallow11/tallow11.h"

namespace tallow {

// Length of a string; 0 for the null handle and for any handle that names no string.
inline std::uint16_t host_str_len(HostString h) noexcept { return host::store_len(h); }

// The string's bytes; never nullptr for a non-empty string, nullptr for an empty one.
inline std::uint8_t *host_str_ptr(HostString h) noexcept { return host::store_data(h); }

// Makes the string named by *h hold exactly `len` bytes from `bytes`, which may lie
// inside any host string, that one included. 0 on success; non-zero, with the string
// unchanged, when *h names no string (the null handle among them) or the host fails.
int host_str_assign(HostString *h, const void *bytes, std::uint16_t len) noexcept;

// A new string variable of `len` bytes (left zero when bytes is nullptr), for the
// program to keep in a string slot; the null handle on failure.
HostString host_str_new(const void *bytes, std::uint16_t len) noexcept;

// A run of `count` new empty string variables in one page, their handles 2 apart in
// the low half: the strings behind one string slot of a host record, for the program
// to keep in that slot. The first handle, or the null handle on failure (count 0 or
// above 32768, the host out of strings). Counted and failed by the failure arrangements
// as host_str_new.
HostString host_str_new_run(std::uint16_t count) noexcept;

// Releases the string's bytes; the variable stays alive and reads as empty.
void host_str_free(HostString h) noexcept;

// A temporary of `len` bytes (left zero when bytes is nullptr), which becomes the
// program's when the export returns it. Length 0 gives the null handle, as does failure.
HostString host_str_temp(const void *bytes, std::uint16_t len) noexcept;

// Replaces a string's contents. With (nullptr, 0) on a temporary it ends that
// temporary: the way an export releases a temporary it will not return.
void host_str_set(HostString h, const void *bytes, std::uint16_t len) noexcept;

// A string argument as its length and bytes, read together. Like host_str_ptr, the
// pointer is valid only until the next service that creates, changes or releases a string.
struct HostBytes {
    const std::uint8_t *data;  // nullptr when len is 0
    std::uint16_t len;
};

inline HostBytes host_bytes(HostString h) noexcept {
    host::StoreBytes b = host::store_bytes(h);
    return {b.data, b.len};
}

// A string argument as it stood when the call began. Its length is read once, when the
// export takes the argument; view() fetches the bytes anew (after any service that may
// have moved them) but never gives more than that length. So a handle that read as empty
// at the start (null, freed, never issued) stays empty for the whole call, even when the
// store issues its slot as a temporary the export makes meanwhile.
class HostArg {
public:
    explicit HostArg(HostString h) noexcept : handle_(h) {
        HostBytes first = host_bytes(h);
        first_ = reinterpret_cast<const char *>(first.data);
        len_ = first.len;
    }

    std::uint16_t len() const noexcept { return len_; }
    bool empty() const noexcept { return len_ == 0; }

    // The bytes as they were read when the export took the argument, with no second
    // look-up: only for an export that makes, changes or releases no string between
    // taking its arguments and reading them.
    std::string_view as_taken() const noexcept { return {first_, len_}; }

    // The bytes, valid until the next service that creates, changes or releases a string.
    std::string_view view() const noexcept {
        if (len_ == 0) return {};
        HostBytes now = host_bytes(handle_);
        if (now.data == nullptr) return {};
        return {reinterpret_cast<const char *>(now.data), now.len < len_ ? now.len : len_};
    }

private:
    HostString handle_;
    const char *first_;
    std::uint16_t len_;
};

// An integer that the caller passes by reference, read once; a null reference reads as 0.
inline std::int16_t read_int16(const std::int16_t *ref) noexcept { return ref != nullptr ? *ref : 0; }
inline std::int32_t read_int32(const std::int32_t *ref) noexcept { return ref != nullptr ? *ref : 0; }

}  // namespace tallow
