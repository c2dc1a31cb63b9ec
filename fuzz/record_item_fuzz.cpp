// Drives SS_STOREITEM and SS_FETCHITEM with arbitrary templates, record strings, item
// numbers, values and service faults, and the template queries with the same template.
// Each call is checked against a plain item-by-item model of the record layout: its
// result, the record string afterwards (unchanged, the new record, or the documented state
// of a failed cut), and the caller's variable. A value stored into an item that exists is
// fetched back byte for byte, and the items around it fetch as before. Nothing leaks, no
// block stays alive and the data-segment lock is always released. The C++ interface
// (get_item, set_item, the Template queries) gives what the exports give: the same bytes,
// a result code as RecordError, an item the walk does not reach as std::out_of_range,
// and true counts where the exports' 16-bit counts wrap.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/global_memory.h"
#include "platform/segment_lock.h"
#include "record/kernels/template_reader.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/record_values.h"
#include "tallow11/tallow11.h"
#include "tallow11/tallow11.hpp"
#include "tallow11/testing.h"

using namespace tallow::record;

namespace {

using tallow::fuzz::bytes_of_value;
using tallow::fuzz::number_value;
using tallow::fuzz::require;
using tallow::fuzz::text_of;

const std::uint8_t *bytes_of(const std::string &s) { return reinterpret_cast<const std::uint8_t *>(s.data()); }

HostValue ref(const void *variable) { return reinterpret_cast<HostValue>(variable); }

std::string length_word(std::size_t n) {
    return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF)};
}

// Where the model's walk to an item ends: found (with the item's type code, the offset of
// its bytes and their number), ended quietly, or short (result 502).
struct Reach {
    enum Kind { Found, Ended, Short } kind;
    std::uint8_t code = 0;
    std::size_t at = 0, len = 0;
};

// The model: every item in turn, the test before each entry that record bytes are left.
Reach reach(const std::string &tmpl, const std::string &rec, long wanted) {
    if (rec.size() > 32767) return {Reach::Short};
    TemplateReader reader(bytes_of(tmpl), tmpl.size());
    std::size_t pos = 0;
    long counter = 0;
    while (pos < rec.size() && reader.next_entry() == Step::Entry) {
        const Entry &e = reader.entry();
        for (unsigned i = 0; i < e.count(); ++i) {
            ++counter;
            std::size_t left = rec.size() - pos;
            std::size_t len = item_size(e.code);
            if (left < len) return {Reach::Short};
            if (!is_numeric(e.code)) {
                len = static_cast<std::uint8_t>(rec[pos]) | static_cast<std::size_t>(static_cast<std::uint8_t>(rec[pos + 1])) << 8;
                pos += 2;
                if (len > left - 2) return {Reach::Short};
            }
            if (counter == wanted) return {Reach::Found, e.code, pos, len};
            pos += len;
        }
    }
    return {Reach::Ended};
}

// The one service fault arranged for a call, counted as the model walks the call's path.
struct Fault {
    TallowFault kind = TALLOW_FAULT_MEM_ALLOC;
    unsigned nth = 0;  // 0: none
    unsigned seen = 0;
    // Counts a call of `service` on the path; true when that call is the one that fails.
    bool fails(TallowFault service) { return nth != 0 && service == kind && ++seen == nth; }
};

// A string store on the model: the record with the item replaced, or what a failure leaves.
int16_t model_store_string(std::string &model, const Reach &r, const std::string &value, Fault &fault) {
    std::string front = model.substr(0, r.at - 2), back = model.substr(r.at + r.len);
    std::string rebuilt = front + length_word(value.size()) + value + back;
    if (value.size() == r.len) {
        model = rebuilt;
        return 0;
    }
    if (value.size() < r.len) {
        if (fault.fails(TALLOW_FAULT_STR_ASSIGN)) {  // rewritten in place, not cut
            model = rebuilt + model.substr(model.size() - (r.len - value.size()));
            return -3;
        }
        model = rebuilt;
        return 0;
    }
    if (rebuilt.size() > 32767) return -3;
    if (fault.fails(TALLOW_FAULT_MEM_ALLOC) || fault.fails(TALLOW_FAULT_MEM_LOCK) || fault.fails(TALLOW_FAULT_STR_ASSIGN))
        return -3;
    model = rebuilt;
    return 0;
}

// What fetching item k gives now, as its result and the bytes delivered.
std::string fetched(HostString rec, HostString tmpl, int16_t k, std::uint8_t code) {
    char type_byte = static_cast<char>(code);
    HostString type = tallow_str_new(&type_byte, 1);
    std::string out;
    if (code == '$') {
        HostString v = tallow_str_new("?", 1);
        out = std::to_string(SS_FETCHITEM(rec, tmpl, &k, type, v)) + ":" + text_of(v);
        tallow_str_free(v);
    } else {
        char buffer[8] = {};
        out = std::to_string(SS_FETCHITEM(rec, tmpl, &k, type, ref(buffer))) + ":" + std::string(buffer, 8);
    }
    tallow_str_free(type);
    return out;
}

// A template: raw bytes, or mostly well-formed tokens (type codes, prefixes with numbers,
// separators, now and then a bad character) so that walks get past the first entries.
std::string make_template(FuzzedDataProvider &in) {
    if (in.ConsumeBool()) return in.ConsumeRandomLengthString(48);
    static const char *const tokens[] = {"%", "&", "!", "#", "@", "$", "$", "$*", "R", "A", "X", "r", "a", " ", ",", "?"};
    std::string t;
    for (int n = in.ConsumeIntegralInRange(0, 24); n > 0; --n) {
        const char *token = tokens[in.ConsumeIntegralInRange<std::size_t>(0, std::size(tokens) - 1)];
        t += token;
        if (std::strchr("$*RAXra", t.back()) != nullptr && in.ConsumeBool())
            t += std::to_string(in.ConsumeIntegralInRange(0, in.ConsumeBool() ? 9 : 70000));
    }
    return t;
}

// What a C++ record function did: returned (0), threw RecordError (its code), or found
// no item (std::out_of_range).
struct CppOutcome {
    enum Kind { Returned, Code, NoItem } kind = Returned;
    int code = 0;
};

template <class F>
CppOutcome outcome_of(F f) {
    try {
        f();
        return {};
    } catch (const tallow::RecordError &e) {
        return {CppOutcome::Code, e.code()};
    } catch (const std::out_of_range &) {
        return {CppOutcome::NoItem, 0};
    }
}

// The export's result as the C++ function reports it: a result code other than 0 is
// RecordError; 0 is a return when the item was reached and std::out_of_range otherwise.
bool same_outcome(const CppOutcome &cpp, int16_t result, bool found) {
    if (result != 0) return cpp.kind == CppOutcome::Code && cpp.code == result;
    return cpp.kind == (found ? CppOutcome::Returned : CppOutcome::NoItem);
}

// The Value that a variable named by `type_byte` holds, read from `number`; a string for
// any other byte, as a string variable of the caller.
tallow::Value value_of(char type_byte, const unsigned char *number, const std::string &text) {
    auto code = static_cast<std::uint8_t>(type_byte);
    return is_numeric(code) ? number_value(code, number) : tallow::Value{text};
}

// The C++ item functions on the record as it was before the call: set_item with the value
// the export was given (its type from the type code for a numeric item, a string for a
// string item), get_item taking the item's own type.
void differential(bool store, const tallow::Template &t, const std::string &before, int16_t item, const Reach &r,
                  char type_byte, const unsigned char *number, const std::string &value, int16_t result,
                  const std::string &after) {
    bool found = r.kind == Reach::Found;
    if (store) {
        std::string cpp = before;
        tallow::Value v = found && r.code == '$' ? tallow::Value{value} : value_of(type_byte, number, value);
        CppOutcome o = outcome_of([&] { tallow::set_item(t, cpp, item, v); });
        require(same_outcome(o, result, found));
        require(cpp == after);
        return;
    }
    tallow::Value got;
    CppOutcome o = outcome_of([&] { got = tallow::get_item(t, before, item); });
    // A fetch is not typed in C++: the export's -2 for a wrong type code is a return here.
    require(same_outcome(o, result == -2 ? int16_t{0} : result, found));
    if (o.kind == CppOutcome::Returned) require(bytes_of_value(got) == before.substr(r.at, r.len));
}

// One store or fetch of the fuzzer's choosing, checked against the model.
void one_call(FuzzedDataProvider &in, HostString rec, HostString tmpl_h, const std::string &tmpl, std::string &model) {
    bool store = in.ConsumeBool();
    auto item = in.ConsumeBool() ? in.ConsumeIntegralInRange<int16_t>(-1, 24) : in.ConsumeIntegral<int16_t>();
    int variant = in.ConsumeIntegralInRange(0, 7);  // 0: any type code, 1: no variable, 2: the record itself
    std::string value = in.ConsumeRandomLengthString(40);
    Fault fault;
    fault.nth = in.ConsumeIntegralInRange(0u, 2u);
    fault.kind = in.PickValueInArray({TALLOW_FAULT_MEM_ALLOC, TALLOW_FAULT_MEM_LOCK, TALLOW_FAULT_STR_ASSIGN});
    bool check_around = in.ConsumeBool();

    // A store first turns an empty record into the template's empty record.
    std::string after = model;
    int16_t expect = 0;
    bool walked = true;
    if (store && model.empty()) {
        std::uint16_t size = 0, items = 0;
        walked = false;
        if (template_record_size(bytes_of(tmpl), static_cast<std::uint16_t>(tmpl.size()), &size, &items) != 0)
            expect = -1;
        else if (size > 32767 || fault.fails(TALLOW_FAULT_MEM_ALLOC) || fault.fails(TALLOW_FAULT_MEM_LOCK) ||
                 fault.fails(TALLOW_FAULT_STR_ASSIGN))
            expect = -3;
        else
            after = std::string(size, '\0'), walked = true;
    }
    Reach r = walked ? reach(tmpl, after, item) : Reach{Reach::Ended};
    bool found = walked && r.kind == Reach::Found;
    bool string_item = found && r.code == '$';
    char type_byte = found && variant != 0 ? static_cast<char>(r.code) : value.empty() ? '%' : value[0];
    HostString type = tallow_str_new(&type_byte, 1);
    unsigned char number[8], number_before[8];
    std::memcpy(number, (value + std::string(8, 'N')).data(), 8);
    std::memcpy(number_before, number, 8);
    HostString var = tallow_str_new("old", 3);
    if (store && string_item) require(tallow_str_assign(var, value.data(), value.size()) == 0);
    std::string var_after = text_of(var);

    // The items around the target, to be fetched again after a store.
    std::uint8_t codes[7] = {};
    std::string around[7];
    check_around = check_around && store && found && !model.empty();
    for (int d = -3; check_around && d <= 3; ++d) {
        Reach o = reach(tmpl, after, item + d);
        codes[d + 3] = o.kind == Reach::Found ? o.code : '%';
        around[d + 3] = fetched(rec, tmpl_h, static_cast<int16_t>(item + d), codes[d + 3]);
    }

    if (!walked) {
        // the call ends before the walk, with expect as set
    } else if ((!store && model.empty()) || r.kind == Reach::Short) {
        expect = 502;
    } else if (!found) {
        expect = 0;
    } else if (!string_item) {
        expect = static_cast<std::uint8_t>(type_byte) != r.code ? -2 : variant == 1 ? -3 : 0;
        if (expect == 0 && store) after.replace(r.at, r.len, reinterpret_cast<const char *>(number), r.len);
    } else if (store) {
        expect = model_store_string(after, r, variant == 2 ? after : variant == 1 ? std::string() : value, fault);
    } else if (r.len > 0 && (fault.fails(TALLOW_FAULT_STR_ASSIGN) || variant == 1)) {
        expect = -3;
    } else if (variant == 2) {
        after = after.substr(r.at, r.len);  // fetched into the record itself
    } else if (variant != 1) {
        var_after = after.substr(r.at, r.len);
    }

    HostValue target = !string_item ? (variant == 1 ? 0 : ref(number)) : variant == 1 ? 0 : variant == 2 ? rec : var;
    const std::string before = model;
    if (fault.nth != 0) tallow_fail_call(fault.kind, fault.nth);
    int16_t result = store ? SS_STOREITEM(rec, tmpl_h, &item, type, target) : SS_FETCHITEM(rec, tmpl_h, &item, type, target);
    tallow_fail_clear();
    require(tallow::platform::segment_lock_depth() == 0);
    require(result == expect);
    require(text_of(rec) == after);
    require(text_of(var) == var_after);
    bool number_fetched = !store && found && !string_item && expect == 0;
    if (number_fetched) require(std::memcmp(number, after.data() + r.at, r.len) == 0);
    else require(std::memcmp(number, number_before, 8) == 0);
    model = after;
    // The C++ interface on the same inputs, where the export's arguments are ones that a
    // C++ caller can hand over: no arranged failure, a variable, not the record itself.
    if (fault.nth == 0 && variant != 1 && variant != 2)
        differential(store, tallow::Template(tmpl), before, item, r, type_byte, number_before, value, result, after);

    // A stored item is fetched back byte for byte; the items around it are unchanged.
    if (store && found && expect == 0 && variant != 2) {
        std::string stored = !string_item ? std::string(reinterpret_cast<char *>(number), r.len) + std::string(8 - r.len, '\0')
                             : variant == 1 ? std::string() : value;
        require(fetched(rec, tmpl_h, item, r.code) == "0:" + stored);
    }
    for (int d = -3; check_around && expect == 0 && d <= 3; ++d)
        if (d != 0) require(fetched(rec, tmpl_h, static_cast<int16_t>(item + d), codes[d + 3]) == around[d + 3]);
    tallow_str_free(var);
    tallow_str_free(type);
}

// The queries: no crash, counts as the entries give them, type texts of reached items.
void queries(HostString tmpl_h, const std::string &tmpl, int16_t number) {
    TemplateReader reader(bytes_of(tmpl), tmpl.size());
    std::uint16_t items = 0, pieces = 0;
    unsigned long real_items = 0;
    std::string type_text, last_text;
    bool reached = false;
    Step s;
    while ((s = reader.next_entry()) == Step::Entry) {
        const Entry &e = reader.entry();
        items = static_cast<std::uint16_t>(items + e.count());
        pieces = static_cast<std::uint16_t>(pieces + e.pieces());
        last_text = e.fixed ? "$*" + std::to_string(static_cast<std::int16_t>(e.width)) : std::string(1, static_cast<char>(e.code));
        real_items += e.count();
        if (!reached && number >= 1 && real_items >= static_cast<unsigned long>(number)) reached = true, type_text = last_text;
    }
    require(SS_ITEMCOUNT(tmpl_h) == static_cast<std::int16_t>(items));
    require(SS_PIECECOUNT(tmpl_h) == static_cast<std::int16_t>(pieces));
    HostString type = SS_ITEMTYPE(tmpl_h, &number);
    if (!reached && s == Step::Fault) type_text = last_text;  // the last code before the fault
    if (number >= 1 && real_items <= 65535) require(text_of(type) == type_text);
    tallow_str_free(type);
    int16_t first_item = SS_PIECEITEMNO(tmpl_h, &number);
    int16_t piece_size = SS_PIECESIZE(tmpl_h, &number);
    require(tallow::platform::segment_lock_depth() == 0);

    // The C++ queries: true counts, and the exports' answers wherever no 16-bit count wraps.
    tallow::Template t(tmpl);
    require(t.items() == static_cast<int>(real_items));
    require(static_cast<std::int16_t>(t.items()) == static_cast<std::int16_t>(items));
    if (t.items() < 32768 && t.pieces() < 32768) {
        require(t.items() == SS_ITEMCOUNT(tmpl_h) && t.pieces() == SS_PIECECOUNT(tmpl_h));
        // the first item and the size of a piece are true numbers; the export's wrap. A
        // piece number below 1 names no piece: 0, where the export gives arithmetic.
        require(static_cast<std::int16_t>(t.piece_item_no(number)) == (number >= 1 ? first_item : 0));
        require(static_cast<std::int16_t>(t.piece_size(number)) == (number >= 1 ? piece_size : 0));
        std::string cpp_type = t.item_type(number), export_type = tallow::fuzz::take(SS_ITEMTYPE(tmpl_h, &number));
        if (cpp_type.size() > 2 && cpp_type[1] == '*')  // a width past 32767 reads as signed in the export
            cpp_type = "$*" + std::to_string(static_cast<std::int16_t>(std::stoi(cpp_type.substr(2))));
        require(cpp_type == export_type);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tallow::fuzz::FreshStore fresh;
    FuzzedDataProvider in(data, size);
    std::size_t strings = tallow_str_count(), blocks = tallow::platform::global_live_count();

    std::string tmpl = make_template(in);
    // The record string: empty, arbitrary bytes, the template's empty record (so that every
    // length word is sound), or one near the length limit.
    int shape = in.ConsumeIntegralInRange(0, 4);
    std::string model = shape == 0 ? std::string() : in.ConsumeRandomLengthString(256);
    std::uint16_t empty_size = 0, empty_items = 0;
    if (shape == 3 && template_record_size(bytes_of(tmpl), static_cast<std::uint16_t>(tmpl.size()), &empty_size,
                                           &empty_items) == 0)
        model.assign(empty_size, '\0');
    if (shape == 4) model.resize(32764 + in.ConsumeIntegralInRange<std::size_t>(0, 6), '\0');
    HostString tmpl_h = tallow_str_new(tmpl.data(), tmpl.size());
    HostString rec = in.ConsumeBool() || !model.empty() ? tallow_str_new(model.data(), model.size()) : 0;

    for (int calls = 0; calls < 16 && in.remaining_bytes() > 0; ++calls) {
        if (rec == 0) {
            // The null handle: a store has nowhere to put the record, a fetch nothing to read.
            int16_t one = 1;
            HostString v = tallow_str_new("x", 1);
            require(SS_FETCHITEM(0, tmpl_h, &one, v, v) == 502);
            int16_t stored = SS_STOREITEM(0, tmpl_h, &one, v, v);
            std::uint16_t record_size = 0, items = 0;
            bool sized = template_record_size(bytes_of(tmpl), static_cast<std::uint16_t>(tmpl.size()), &record_size, &items) == 0;
            require(stored == (sized ? -3 : -1));
            tallow_str_free(v);
            break;
        }
        one_call(in, rec, tmpl_h, tmpl, model);
    }
    queries(tmpl_h, tmpl, in.ConsumeIntegral<int16_t>());

    tallow_str_free(rec);
    tallow_str_free(tmpl_h);
    require(tallow_str_count() == strings);
    require(tallow::platform::global_live_count() == blocks);
    return 0;
}
