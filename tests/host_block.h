// Helpers for the tests of whole host records: the little-endian words that record
// strings hold, and a host block owned by a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "record/kernels/host_record.h"
#include "tallow11/tallow11.h"

namespace tallow::test {

// The two bytes of a 16-bit little-endian word holding `v`.
inline std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
// The four bytes of a 32-bit little-endian word holding `v`.
inline std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A host block of tallow_block_new owned by a test, freed when it goes out of scope.
class HostBlock {
public:
    explicit HostBlock(std::size_t size) : base_(static_cast<std::uint8_t *>(tallow_block_new(size))), size_(size) {}
    ~HostBlock() { tallow_block_free(base_); }
    HostBlock(const HostBlock &) = delete;
    HostBlock &operator=(const HostBlock &) = delete;

    std::uint8_t *at(std::size_t offset) const { return base_ + offset; }
    // The address at which a host record of n bytes ends with the block's last byte.
    std::uint8_t *tail(std::size_t n) const { return base_ + size_ - n; }
    void put(std::size_t offset, const std::string &bytes) { std::memcpy(base_ + offset, bytes.data(), bytes.size()); }
    std::string bytes(std::size_t offset, std::size_t n) const { return {reinterpret_cast<char *>(base_ + offset), n}; }
    std::string all() const { return bytes(0, size_); }
    HostString handle(std::size_t offset) const { return record::get_le32(base_ + offset); }
    void set_handle(std::size_t offset, HostString h) { record::put_le32(base_ + offset, h); }

private:
    std::uint8_t *base_;
    std::size_t size_;
};

}  // namespace tallow::test
