/*
 * Turns the words of a command line into a bound call, runs it and reports what it changed. The
 * constructor looks up the export, checks the argument count, then reads each word by its kind
 * into a Held, which owns the storage and a copy of its bytes from before the call. invoke writes
 * the result and compares each string, value and record with that copy. The destructor ends
 * strings the export left in a host record before it frees the blocks, because the handles are
 * read from those blocks.
 */
#include "cli/call/call_arguments.h"

#include <cctype>
#include <cstring>

#include "cli/arguments.h"
#include "cli/escapes.h"
#include "cli/failure.h"
#include "cli/numbers.h"
#include "cli/records/item_value.h"
#include "cli/records/record_layout.h"
#include "tallow11/tallow11.hpp"

namespace tallow::cli {
namespace {

using frame::ArgKind;

// Writes a result of `call`'s export as one line: a number in decimal, a string as its
// bytes exactly (whatever they hold), then '\n'. A string result is freed.
void write_result(const BoundCall &call, std::int64_t result, Output &out) {
    if (call.entry().result == frame::ResultKind::String) {
        OwnedString s(static_cast<HostString>(result));
        out.write(s.bytes());
    } else {
        out.write_number(result);
    }
    out.put('\n');
}

// The export that the first word names, in any case.
const frame::ExportEntry &export_named(const std::vector<std::string> &words) {
    if (words.empty()) usage_error("call needs the name of an export (see tallow exports)");
    std::string name = words[0];
    // toupper is defined only for unsigned char values and EOF, so a char that may be negative is
    // converted first.
    for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return require_export(name);
}

// The bytes of a host-record argument: "x" and hex pairs, or a count of zero bytes.
std::string host_record_bytes(const std::string &text, const std::string &what) {
    if (!text.empty() && (text[0] == 'x' || text[0] == 'X')) {
        std::string hex = text.substr(1);
        if (hex.empty() || hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            usage_error(what + ": x must be followed by pairs of hex digits");
        std::string bytes;
        // Each pair becomes one \xHH escape: 0700 is decoded as \x07 and then \x00, giving two
        // bytes.
        for (std::size_t i = 0; i < hex.size(); i += 2) bytes += decode_escapes("\\x" + hex.substr(i, 2), what);
        return bytes;
    }
    std::int32_t size = parse_int32(text, what);
    if (size < 1) usage_error(what + ": a host record has at least one byte");
    if (size > 65536) usage_error(what + ": a host record has at most 65536 bytes");  // before any is allocated
    return std::string(static_cast<std::size_t>(size), '\0');
}

// The index of the argument named `name`; arg_count when the export has none.
std::size_t arg_index(const frame::ExportEntry &e, std::string_view name) {
    // Callers take a result equal to arg_count to mean that the export has no such argument, so
    // they must test for it before using it as an index.
    std::size_t i = 0;
    while (i < e.arg_count && arg_name(e, i) != name) ++i;
    return i;
}

}  // namespace

std::string arg_name(const frame::ExportEntry &e, std::size_t i) {
    std::string_view names = e.arg_names;
    // Drops one name and its space per step: for "a b c" and i = 2 the view shrinks to "b c" and
    // then to "c". When the names run out the view becomes empty, and so does the result.
    for (std::size_t k = 0; k < i; ++k) {
        std::size_t space = names.find(' ');
        names = space == std::string_view::npos ? std::string_view() : names.substr(space + 1);
    }
    return std::string(names.substr(0, names.find(' ')));
}

const char *arg_syntax(ArgKind kind) {
    switch (kind) {
    case ArgKind::Int16:
    case ArgKind::Int16Ref: return "a 16-bit integer";
    case ArgKind::Int32Ref: return "a 32-bit integer";
    case ArgKind::String: return "a string";
    case ArgKind::Value: return "a type code and a value: %7, &-5, !1.5, #2.25, @12.34 or $text";
    case ArgKind::HostRecord: return "x and the record's bytes in hex (x0700), or a size in bytes of zeros";
    }
    return "?";
}

std::string shown_string(std::string_view bytes) {
    // Text that begins with a quote is written as a literal too, so that a leading quote in the
    // output marks a literal and nothing else.
    bool printable = bytes.empty() || bytes.front() != '"';
    for (char c : bytes) printable = printable && c >= 0x20 && c < 0x7f;
    return printable ? std::string(bytes) : quote_bytes(bytes);
}

// Reads the bytes from whichever storage the kind uses: the block, the numeric variable or the
// string. The same reading is done before and after the call, so the two copies can be compared
// directly.
std::string PreparedCall::Held::now() const {
    if (kind == ArgKind::HostRecord) return std::string(static_cast<const char *>(block), block_size);
    if (kind == ArgKind::Value && value_type.numeric())
        return std::string(reinterpret_cast<const char *>(number.data()), number.size());
    return std::string(string.bytes());
}

PreparedCall::PreparedCall(const std::vector<std::string> &words, bool escapes) : call_(export_named(words)) {
    const frame::ExportEntry &e = call_.entry();
    // export_named has already refused an empty list in the initializer, so this subtraction
    // cannot wrap.
    std::size_t given = words.size() - 1;
    if (given != e.arg_count)
        usage_error(std::string(e.name) + " takes " + std::to_string(e.arg_count) +
                    (e.arg_count == 1 ? " argument" : " arguments") +
                    (e.arg_count > 0 ? std::string(" (") + e.arg_names + ")" : std::string()) + ", " +
                    std::to_string(given) + " given");
    held_.resize(e.arg_count);
    // Word 0 is the export's name, so argument i is read from word i + 1.
    for (std::size_t i = 0; i < e.arg_count; ++i) bind(i, words[i + 1], escapes);
    // Comes after the loop because it needs the template's string and the value's type, whatever
    // order the export declares them in.
    check_value_suits_item(words);
}

PreparedCall::~PreparedCall() {
    // The slots must be read while the blocks still exist. The template's string is a member of
    // held_, so it is still there as well.
    if (invoked_) end_strings_made_for_slots();
    for (Held &h : held_) tallow_block_free(h.block);
}

void PreparedCall::end_strings_made_for_slots() noexcept {
    const frame::ExportEntry &e = call_.entry();
    std::size_t record = e.arg_count, tmpl = arg_index(e, "template");
    // If an export had several host records, the last one would be taken.
    for (std::size_t i = 0; i < e.arg_count; ++i)
        if (held_[i].kind == ArgKind::HostRecord) record = i;
    // Without both a host record and a template there is no way to tell where string slots lie, so
    // nothing is ended.
    if (record == e.arg_count || tmpl == e.arg_count) return;
    const Held &host = held_[record];
    try {
        std::string_view bytes = held_[tmpl].string.bytes();
        Template t(bytes.substr(0, bytes.find('\0')));  // the template as the whole-record functions end it
        for (const LayoutEntry &entry : t.layout().entries) {
            // Only slots that hold handles matter here; numbers and fixed-length fields carry
            // their bytes in the record itself.
            if (entry.type != '$' || entry.fixed) continue;
            for (std::size_t f = 0; f < entry.fields; ++f) {
                // Slots are 4 bytes apart: with an offset of 6, field 2 lies at 14 and needs a
                // block of at least 18 bytes. The block's size comes from the command line and may
                // be less than the template asks for, so the walk stops at a slot that would reach
                // past the end.
                std::size_t at = entry.offset + f * 4;
                if (at + 4 > host.block_size) return;
                HostString before = 0, now = 0;
                std::memcpy(&before, host.before.data() + at, 4);
                std::memcpy(&now, static_cast<const char *>(host.block) + at, 4);
                // A null slot holds nothing to free, and an unchanged one still has the bytes that
                // the command line gave, which are not a handle the export made.
                if (now == 0 || now == before) continue;
                // A slot holds only the first handle of its run, and the others follow 2 apart:
                // for per_field 3 and a first handle of 10, the strings 10, 12 and 14 are freed.
                for (int k = 0; k < entry.per_field; ++k) tallow_str_free(now + 2 * static_cast<HostString>(k));
            }
        }
    } catch (...) {
        // out of memory for the template's layout: the strings stay, as the program's
    }
}

void PreparedCall::bind(std::size_t i, const std::string &text, bool escapes) {
    const frame::ExportEntry &e = call_.entry();
    std::string what = "argument " + std::to_string(i + 1) + " (" + arg_name(e, i) + ")";
    Held &held = held_[i];
    held.kind = e.args[i];
    switch (held.kind) {
    case ArgKind::Int16:
    case ArgKind::Int16Ref: call_.bind_int16(i, parse_int16(text, what)); return;
    case ArgKind::Int32Ref: call_.bind_int32(i, parse_int32(text, what)); return;
    case ArgKind::String:
        held.string = new_variable(argument_bytes(text, escapes, what));
        // The string is bound by handle, not with bind_string, so that Held owns it and now() can
        // read it after the call.
        call_.bind_handle(i, held.string.get());
        break;
    case ArgKind::Value: {
        const std::string codes = "%&!#@$";
        if (text.empty() || codes.find(text[0]) == std::string::npos) usage_error(what + " must be " + arg_syntax(held.kind));
        // The first character is the type code and the rest is the value: #2.25 gives the code #
        // and the text 2.25.
        held.value_type.code = static_cast<std::uint8_t>(text[0]);
        std::string value = encode_value(held.value_type, argument_bytes(text.substr(1), escapes, what), what);
        if (held.value_type.numeric()) {
            // the variable is exactly as wide as the value, so that nothing reads or writes
            // past it unnoticed under the address sanitizer
            held.number.assign(value.begin(), value.end());
            call_.bind_word(i, reinterpret_cast<std::uintptr_t>(held.number.data()));
        } else {
            held.string = new_variable(value);
            // For a string value the word is the handle itself, whereas for a number it is the
            // variable's address.
            call_.bind_word(i, held.string.get());
        }
        break;
    }
    case ArgKind::HostRecord: {
        std::string bytes = host_record_bytes(text, what);
        // This limit is for the hex form, whose length host_record_bytes does not bound; a size in
        // decimal was tested there before its bytes were made.
        if (bytes.size() > 65536) usage_error(what + ": a host record has at most 65536 bytes");
        held.block = tallow_block_new(bytes.size());
        if (held.block == nullptr) usage_error("out of memory for the host record");
        held.block_size = bytes.size();
        std::memcpy(held.block, bytes.data(), bytes.size());
        call_.bind_word(i, reinterpret_cast<std::uintptr_t>(held.block));
        break;
    }
    }
    // Taken last, once the storage is filled. The integer kinds return earlier and so have no
    // copy.
    held.before = held.now();
}

// The export takes a numeric value for the address of a variable of its item's width and
// a string value for a handle: refused unless the value's type is the item's, whichever
// way they differ. An item number the template does not reach is left to the export,
// which then touches no value.
void PreparedCall::check_value_suits_item(const std::vector<std::string> &words) const {
    const frame::ExportEntry &e = call_.entry();
    std::size_t value = arg_index(e, "value"), tmpl = arg_index(e, "template"), item = arg_index(e, "item_no");
    // Applies only to an export that has arguments with all three of these names; other exports
    // pass unchecked.
    if (value == e.arg_count || tmpl == e.arg_count || item == e.arg_count) return;
    if (held_[value].kind != ArgKind::Value) return;
    std::int16_t number = parse_int16(words[item + 1], "item_no");
    if (number < 1) return;
    TemplateScan scan = scan_template(held_[tmpl].string.bytes(), TemplateEnd::Length);
    auto type = item_type(scan, static_cast<std::uint32_t>(number));
    if (!type) return;
    const ItemType &given = held_[value].value_type;
    // A numeric item needs exactly its own code, so an & value is refused for a % item. A string
    // item takes a value of the one code that is not numeric.
    if (type->numeric() ? given.code == type->code : !given.numeric()) return;
    std::string needs = type->numeric() ? type->text() + "7" : std::string("$text");
    usage_error("argument " + std::to_string(value + 1) + " (value): item " + std::to_string(number) +
                " of the template is " + type->text() + " and needs a value such as " + needs + ", not " +
                words[value + 1]);
}

void PreparedCall::invoke(Output &out) {
    if (invoked_) return;
    // Set before the call, so that the destructor still looks for new strings in the slots if
    // writing the result throws.
    invoked_ = true;
    write_result(call_, call_.invoke(), out);
    const frame::ExportEntry &e = call_.entry();
    for (std::size_t i = 0; i < e.arg_count; ++i) {
        const Held &h = held_[i];
        // bind keeps no earlier bytes for integers, so there is nothing to compare them with.
        if (h.kind == ArgKind::Int16 || h.kind == ArgKind::Int16Ref || h.kind == ArgKind::Int32Ref) continue;
        std::string now = h.now();
        // The comparison is by content, so an argument that the export rewrote with the same bytes
        // is not shown.
        if (now == h.before) continue;
        out.write(arg_name(e, i) + "=");
        if (h.kind == ArgKind::HostRecord) out.write("x" + hex_of(now));
        else if (h.kind == ArgKind::Value && h.value_type.numeric()) out.write(format_value(h.value_type, now));
        else out.write(shown_string(now));
        out.put('\n');
    }
}

}  // namespace tallow::cli
