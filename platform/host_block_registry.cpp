// Host blocks by the 4 KiB units of address space that they overlap, in an open-addressed
// table: a block of at most 65536 bytes has at most 17 entries, and an address is found
// by probing for its unit's entries and checking their bounds.
//
// Readers take no lock: a sequence count, odd while a writer changes the table, tells a
// reader to look again when the table changed under it, and lets each thread reuse the
// block it found last while the count stays the same. Every field a reader reads is
// atomic, and a table that has been replaced by a larger one is kept, so a reader that
// still walks it reads memory of the registry. Writers take a mutex.
#include "platform/host_block_registry.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace tallow::platform {
namespace {

constexpr unsigned kUnitShift = 12;
constexpr std::uintptr_t kEmpty = 0;
constexpr std::uintptr_t kRemoved = ~std::uintptr_t{0};

// One unit of one block; `unit` is the unit number plus one, so that 0 means empty.
struct Entry {
    std::atomic<std::uintptr_t> unit{kEmpty};
    std::atomic<std::uintptr_t> base{0};
    std::atomic<std::size_t> size{0};
    std::atomic<MemBlock *> block{nullptr};
};

struct Table {
    explicit Table(unsigned width) : bits(width), entries(new (std::nothrow) Entry[std::size_t{1} << width]) {}
    unsigned bits;
    std::unique_ptr<Entry[]> entries;
    std::size_t capacity() const noexcept { return std::size_t{1} << bits; }
    std::size_t home(std::uintptr_t unit) const noexcept {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(unit) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
    }
};

struct Registry {
    std::mutex mutex;
    std::atomic<std::uint64_t> sequence{0};
    std::atomic<Table *> table{nullptr};
    std::size_t used = 0;  // entries that are not empty: live and removed
    std::size_t live = 0;
    std::vector<std::unique_ptr<Table>> tables;  // every table made, the current one last
};

// Made at compile time and never destroyed, so that late static destructors still find
// it and a look-up tests no guard.
union RegistryStorage {
    Registry registry;
    constexpr RegistryStorage() : registry() {}
    ~RegistryStorage() {}
};
constinit RegistryStorage registry_storage;

Registry &registry() noexcept { return registry_storage.registry; }

std::uintptr_t first_unit(std::uintptr_t base) noexcept { return (base >> kUnitShift) + 1; }
std::uintptr_t last_unit(std::uintptr_t base, std::size_t size) noexcept {
    return ((base + size - 1) >> kUnitShift) + 1;
}

// Puts an entry into the first empty or removed place of its probe sequence. The caller
// has made room.
void place(Table &t, std::uintptr_t unit, std::uintptr_t base, std::size_t size, MemBlock *block) noexcept {
    std::size_t mask = t.capacity() - 1;
    for (std::size_t i = t.home(unit);; i = (i + 1) & mask) {
        Entry &e = t.entries[i];
        std::uintptr_t k = e.unit.load(std::memory_order_relaxed);
        if (k != kEmpty && k != kRemoved) continue;
        e.base.store(base, std::memory_order_relaxed);
        e.size.store(size, std::memory_order_relaxed);
        e.block.store(block, std::memory_order_relaxed);
        e.unit.store(unit, std::memory_order_relaxed);
        return;
    }
}

// Opens and closes a writer's change: readers that overlap it look again.
void begin_change(Registry &r) noexcept {
    r.sequence.store(r.sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
}
void end_change(Registry &r) noexcept {
    r.sequence.store(r.sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// Makes room for `more` entries, keeping the table at most half full: the live entries go
// into a table twice as large when they would fill a quarter of it, else back into the
// same table with its removed entries dropped. Inside a writer's change. False, with the
// table unchanged, when memory runs out.
bool make_room(Registry &r, std::size_t more) noexcept {
    Table *t = r.table.load(std::memory_order_relaxed);
    if (t != nullptr && (r.used + more) * 2 <= t->capacity()) return true;
    unsigned bits = t == nullptr ? 6 : t->bits;
    while ((r.live + more) * 4 > (std::size_t{1} << bits)) ++bits;
    struct Kept {
        std::uintptr_t unit, base;
        std::size_t size;
        MemBlock *block;
    };
    std::vector<Kept> kept;
    Table *target = t;
    try {
        kept.reserve(r.live);
        if (t == nullptr || bits != t->bits) {
            auto fresh = std::make_unique<Table>(bits);
            if (fresh->entries == nullptr) return false;
            r.tables.push_back(std::move(fresh));
            target = r.tables.back().get();
        }
    } catch (...) {
        return false;
    }
    if (t != nullptr)
        for (std::size_t i = 0; i < t->capacity(); ++i) {
            Entry &e = t->entries[i];
            std::uintptr_t k = e.unit.load(std::memory_order_relaxed);
            if (k != kEmpty && k != kRemoved)
                kept.push_back({k, e.base.load(std::memory_order_relaxed), e.size.load(std::memory_order_relaxed),
                                e.block.load(std::memory_order_relaxed)});
        }
    if (target == t)
        for (std::size_t i = 0; i < t->capacity(); ++i) t->entries[i].unit.store(kEmpty, std::memory_order_relaxed);
    for (const Kept &k : kept) place(*target, k.unit, k.base, k.size, k.block);
    r.table.store(target, std::memory_order_release);
    r.used = r.live;
    return true;
}

// The entry among those of `t` whose block holds `where`, or nullptr.
const Entry *find_entry(const Table &t, std::uintptr_t where) noexcept {
    std::uintptr_t unit = first_unit(where);
    std::size_t mask = t.capacity() - 1;
    for (std::size_t i = t.home(unit), n = 0; n <= mask; i = (i + 1) & mask, ++n) {
        const Entry &e = t.entries[i];
        std::uintptr_t k = e.unit.load(std::memory_order_relaxed);
        if (k == kEmpty) return nullptr;
        if (k == unit && where - e.base.load(std::memory_order_relaxed) < e.size.load(std::memory_order_relaxed))
            return &e;
    }
    return nullptr;
}

// The block this thread found last, with the sequence count the table had then. While
// the count is unchanged no block has been entered or removed since, so an address inside
// that block still belongs to it: a record function that looks up the same host block
// call after call reads one shared word, not the table.
struct LastFound {
    std::uint64_t sequence = 1;  // odd: matches no settled table
    std::uintptr_t base = 0;
    std::size_t size = 0;
    MemBlock *block = nullptr;
};
thread_local constinit LastFound last_found __attribute__((tls_model("initial-exec")));

}  // namespace

bool registry_add(MemBlock *block, const std::uint8_t *base, std::size_t size) noexcept {
    Registry &r = registry();
    auto where = reinterpret_cast<std::uintptr_t>(base);
    std::uintptr_t first = first_unit(where), last = last_unit(where, size);
    auto units = static_cast<std::size_t>(last - first + 1);
    std::lock_guard<std::mutex> guard(r.mutex);
    begin_change(r);
    bool room = make_room(r, units);
    if (room) {
        Table *t = r.table.load(std::memory_order_relaxed);
        for (std::uintptr_t u = first; u <= last; ++u) place(*t, u, where, size, block);
        r.used += units;
        r.live += units;
    }
    end_change(r);
    return room;
}

MemBlock *registry_remove(const void *base) noexcept {
    Registry &r = registry();
    auto where = reinterpret_cast<std::uintptr_t>(base);
    std::lock_guard<std::mutex> guard(r.mutex);
    Table *t = r.table.load(std::memory_order_relaxed);
    const Entry *found = t == nullptr ? nullptr : find_entry(*t, where);
    if (found == nullptr || found->base.load(std::memory_order_relaxed) != where) return nullptr;
    MemBlock *block = found->block.load(std::memory_order_relaxed);
    std::size_t size = found->size.load(std::memory_order_relaxed);
    std::size_t mask = t->capacity() - 1;
    begin_change(r);
    for (std::uintptr_t u = first_unit(where); u <= last_unit(where, size); ++u)
        for (std::size_t i = t->home(u);; i = (i + 1) & mask) {
            Entry &e = t->entries[i];
            std::uintptr_t k = e.unit.load(std::memory_order_relaxed);
            if (k == kEmpty) break;
            if (k == u && e.block.load(std::memory_order_relaxed) == block) {
                e.unit.store(kRemoved, std::memory_order_relaxed);
                --r.live;
                break;
            }
        }
    end_change(r);
    return block;
}

MemBlock *registry_find(const void *address) noexcept {
    Registry &r = registry();
    auto where = reinterpret_cast<std::uintptr_t>(address);
    for (unsigned tries = 1;; ++tries) {
        std::uint64_t before = r.sequence.load(std::memory_order_acquire);
        if ((before & 1) != 0) {  // a writer is changing the table; it may have lost its processor
            if (tries % 64 == 0) std::this_thread::yield();
            continue;
        }
        LastFound &last = last_found;
        if (last.sequence == before && where - last.base < last.size) return last.block;
        const Table *t = r.table.load(std::memory_order_acquire);
        const Entry *e = t == nullptr ? nullptr : find_entry(*t, where);
        MemBlock *found = nullptr;
        std::uintptr_t base = 0;
        std::size_t size = 0;
        if (e != nullptr) {
            found = e->block.load(std::memory_order_relaxed);
            base = e->base.load(std::memory_order_relaxed);
            size = e->size.load(std::memory_order_relaxed);
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        if (r.sequence.load(std::memory_order_relaxed) == before) {
            if (found != nullptr) last = LastFound{before, base, size, found};
            return found;
        }
    }
}

}  // namespace tallow::platform
