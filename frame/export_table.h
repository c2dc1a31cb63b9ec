// The export table: the one list of the module's exports. The shared library's visible
// symbols, the command-line tool's `call` and the tests all follow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "tallow11/tallow11.h"

namespace tallow::frame {

// How an export receives one argument.
enum class ArgKind : std::uint8_t {
    Int16,       // a 16-bit integer by value
    String,      // a HostString handle by value
    Int16Ref,    // a reference to a 16-bit integer, only read
    Int32Ref,    // a reference to a 32-bit integer, only read
    Value,       // SS_STOREITEM/SS_FETCHITEM's value: a variable's address or a handle
    HostRecord,  // the address of a host record
};

// What an export returns.
enum class ResultKind : std::uint8_t { Int16, Int32, String };

inline constexpr std::size_t kMaxArgs = 5;

struct ExportEntry {
    std::uint16_t ordinal;
    const char *name;
    const char *arg_names;  // the arguments' names in declared order, separated by spaces
    std::uint8_t arg_count;
    ResultKind result;
    ArgKind args[kMaxArgs];
    void (*address)();
    // Calls the export with argv[0..arg_count) converted to its parameter types; the
    // result comes back widened (sign-extended for integers, zero-extended for handles).
    std::int64_t (*invoke)(const std::uintptr_t *argv);
};

// Every export, in ordinal order.
std::span<const ExportEntry> export_table() noexcept;

// The export of that name (upper case, as exported), or nullptr.
const ExportEntry *find_export(std::string_view name) noexcept;

const char *arg_kind_name(ArgKind kind) noexcept;
const char *result_kind_name(ResultKind kind) noexcept;

// --- building entries from the functions' own types ---

template <typename T>
constexpr ArgKind arg_kind_of() {
    if constexpr (std::is_same_v<T, HostString>) return ArgKind::String;
    else if constexpr (std::is_same_v<T, HostValue>) return ArgKind::Value;
    else if constexpr (std::is_same_v<T, const int16_t *>) return ArgKind::Int16Ref;
    else if constexpr (std::is_same_v<T, const int32_t *>) return ArgKind::Int32Ref;
    else if constexpr (std::is_same_v<T, void *>) return ArgKind::HostRecord;
    else {
        static_assert(std::is_same_v<T, int16_t>, "an export parameter of no known kind");
        return ArgKind::Int16;
    }
}

template <typename R>
constexpr ResultKind result_kind_of() {
    if constexpr (std::is_same_v<R, HostString>) return ResultKind::String;
    else if constexpr (std::is_same_v<R, int32_t>) return ResultKind::Int32;
    else {
        static_assert(std::is_same_v<R, int16_t>, "an export result of no known kind");
        return ResultKind::Int16;
    }
}

template <typename T>
T from_word(std::uintptr_t word) {
    if constexpr (std::is_pointer_v<T>) return reinterpret_cast<T>(word);
    else return static_cast<T>(word);
}

template <auto F>
struct ExportThunk;

template <typename R, typename... A, R (*F)(A...)>
struct ExportThunk<F> {
    static_assert(sizeof...(A) <= kMaxArgs);
    static std::int64_t invoke([[maybe_unused]] const std::uintptr_t *argv) {
        return call(argv, std::index_sequence_for<A...>{});
    }
    template <std::size_t... I>
    static std::int64_t call([[maybe_unused]] const std::uintptr_t *argv, std::index_sequence<I...>) {
        return static_cast<std::int64_t>(F(from_word<A>(argv[I])...));
    }
    static ExportEntry entry(std::uint16_t ordinal, const char *name, const char *arg_names) {
        return ExportEntry{ordinal,
                           name,
                           arg_names,
                           static_cast<std::uint8_t>(sizeof...(A)),
                           result_kind_of<R>(),
                           {arg_kind_of<A>()...},
                           reinterpret_cast<void (*)()>(F),
                           &invoke};
    }
};

}  // namespace tallow::frame
