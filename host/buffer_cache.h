// The buffers that hold the bytes of host strings: a few size classes, and the cache of
// released buffers that each thread keeps for its next strings of the same class.
//
// Inline, because making, changing and ending a string each take or give a buffer. Relies
// on the C heap only; the cache belongs to a thread's part of the store (store_chunks.h),
// which hands it in, or nullptr for a thread that has none. Under AddressSanitizer no
// buffer is kept, so that a use after release is caught.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALLOW_STORE_NO_BUFFER_CACHE 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TALLOW_STORE_NO_BUFFER_CACHE 1
#endif

namespace tallow::host::detail {

// Buffer size classes: 16 to 128 bytes in steps of 16, then four classes per doubling up
// to 4096. Larger buffers are exact and go back to the C heap when released.
inline constexpr std::uint32_t kClasses = 28;
inline constexpr std::uint32_t kLargestClass = 4096;

// The class of a buffer for `len` (1 to kLargestClass) bytes.
constexpr std::uint32_t class_of(std::uint32_t len) noexcept {
    if (len <= 128) return (len + 15) / 16 - 1;
    auto e = static_cast<std::uint32_t>(std::bit_width(len - 1)) - 1;
    return 8 + (e - 7) * 4 + (((len - 1) >> (e - 2)) & 3);
}

// The bytes a buffer of class `c` holds.
constexpr std::uint32_t class_size(std::uint32_t c) noexcept {
    if (c < 8) return (c + 1) * 16;
    std::uint32_t k = c - 8;
    return (5 + k % 4) << (5 + k / 4);
}

// Buffers kept per class: about 32 KiB of each, 8 to 64 buffers.
[[maybe_unused]] inline constexpr auto kClassKeep = [] {
    std::array<std::uint32_t, kClasses> keep{};
    for (std::uint32_t c = 0; c < kClasses; ++c) keep[c] = std::clamp<std::uint32_t>(32768 / class_size(c), 8, 64);
    return keep;
}();

// A thread's released buffers by class, each list linked through the buffers' first bytes.
struct BufferCache {
    void *lists[kClasses] = {};
    std::uint32_t counts[kClasses] = {};
};

// A buffer for `len` (1 to 65535) bytes and its capacity, from the cache when it holds one
// of the class; nullptr when memory runs out. The caller owns the buffer.
inline std::uint8_t *take_buffer(BufferCache *cache, std::size_t len, std::uint32_t &capacity) noexcept {
    if (len > kLargestClass) {
        capacity = static_cast<std::uint32_t>(len);
        return static_cast<std::uint8_t *>(std::malloc(len));
    }
    std::uint32_t c = class_of(static_cast<std::uint32_t>(len));
    capacity = class_size(c);
#ifndef TALLOW_STORE_NO_BUFFER_CACHE
    if (cache != nullptr && cache->lists[c] != nullptr) {
        void *b = cache->lists[c];
        std::memcpy(&cache->lists[c], b, sizeof(void *));
        --cache->counts[c];
        return static_cast<std::uint8_t *>(b);
    }
#else
    (void)cache;
#endif
    return static_cast<std::uint8_t *>(std::malloc(capacity));
}

// Gives a string's buffer back (nullptr is ignored): kept for the next string of its
// class while the class has room in the cache, else freed.
inline void give_buffer(BufferCache *cache, std::uint8_t *bytes, std::uint32_t capacity) noexcept {
    if (bytes == nullptr) return;
#ifndef TALLOW_STORE_NO_BUFFER_CACHE
    if (cache != nullptr && capacity <= kLargestClass) {
        std::uint32_t c = class_of(capacity);
        if (class_size(c) == capacity && cache->counts[c] < kClassKeep[c]) {
            std::memcpy(bytes, &cache->lists[c], sizeof(void *));
            cache->lists[c] = bytes;
            ++cache->counts[c];
            return;
        }
    }
#else
    (void)cache;
    (void)capacity;
#endif
    std::free(bytes);
}

// Frees every buffer the cache keeps, leaving it empty.
inline void free_buffers(BufferCache &cache) noexcept {
    for (std::uint32_t c = 0; c < kClasses; ++c)
        while (void *b = cache.lists[c]) {
            std::memcpy(&cache.lists[c], b, sizeof(void *));
            std::free(b);
        }
    std::fill(std::begin(cache.counts), std::end(cache.counts), 0u);
}

}  // namespace tallow::host::detail
