/*
 * Renders a template's computed layout, either as two text tables or as a packed C struct. Both
 * forms walk the same layout entries in order and expand each into its fields, numbering items
 * with the same arithmetic, so a change to that arithmetic in one must be made in the other. Host
 * record offsets are plain numbers taken from the layout, whereas record string offsets are built
 * up row by row, because each string moves whatever follows it. A faulty template still gets a
 * picture of the entries before the fault, but no struct.
 */
#include "cli/records/layout_picture.h"

#include <cstdint>
#include <vector>

#include "cli/escapes.h"
#include "cli/failure.h"

namespace tallow::cli {
namespace {

// Pads on the left and never cuts: a value wider than its column pushes the row out instead of
// losing digits.
std::string right(const std::string &text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string left(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string type_text(const LayoutEntry &e) {
    return e.fixed ? "$*" + std::to_string(e.width) : std::string(1, e.type);
}

// Tells apart the two kinds of '$': a slot can stand for several string items (per_field), while a
// fixed string, like a number, has one field per item.
bool is_slot(const LayoutEntry &e) { return e.type == '$' && !e.fixed; }

// Item numbers as text: "3", or "4-6" for the strings behind one slot.
std::string items_text(int first, int count) {
    // The range includes both ends: first 4 and count 3 give 4 + 3 - 1 = 6, so "4-6".
    return count <= 1 ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(first + count - 1);
}

// Where a template with a fault stops, as a line of the picture; empty when it has none.
std::string stop_text(const TemplateLayout &layout, std::string_view bytes) {
    if (layout.stop == TemplateStop::End) return "";
    std::string why = layout.stop == TemplateStop::PendingNumber ? "a separator while a repeat or array number is pending"
                                                                 : "bad character " + quote_bytes(bytes.substr(layout.stop_offset, 1));
    // stop_offset counts from 0 and the message from 1, so a fault in the first byte is at
    // position 1.
    return "the template stops at position " + std::to_string(layout.stop_offset + 1) + ": " + why +
           "; the entries before it are shown\n";
}

// The string items before the current one, as the sum of their lengths ("L3+L5..L7").
class StringsBefore {
public:
    // Items must be added in ascending order, since only the last range can grow. Adding 3, 5, 6,
    // 7 starts a range at 3, starts another at 5 because 3 is not 5 - 1, then extends that one to
    // 7, giving "L3+L5..L7".
    void add(int item) {
        if (!ranges_.empty() && ranges_.back().second == item - 1) ranges_.back().second = item;
        else ranges_.emplace_back(item, item);
    }
    bool empty() const noexcept { return ranges_.empty(); }
    std::string text() const {
        std::string t;
        for (const auto &[first, last] : ranges_) {
            if (!t.empty()) t += '+';
            t += "L" + std::to_string(first);
            if (last != first) t += ".." + ("L" + std::to_string(last));
        }
        return t;
    }

private:
    // First and last item of each run, both included; a lone item has the two equal.
    std::vector<std::pair<int, int>> ranges_;
};

// The C type of a numeric item.
const char *c_type(char type) {
    // Strings must be handled before calling this, because any code not listed, '$' included,
    // comes out as int64_t.
    switch (type) {
    case '%': return "int16_t";
    case '&': return "int32_t";
    case '!': return "float";
    case '#': return "double";
    default: return "int64_t";  // '@': a count of ten-thousandths
    }
}

// Compares ASCII ranges directly, so the answer does not depend on the locale and bytes above 127
// are refused.
bool is_c_identifier(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// True for a keyword of C (C89 to C23), which no struct may be named.
bool is_c_keyword(std::string_view name) {
    static constexpr std::string_view keywords[] = {
        "alignas", "alignof", "auto", "bool", "break", "case", "char", "const", "constexpr", "continue", "default",
        "do", "double", "else", "enum", "extern", "false", "float", "for", "goto", "if", "inline", "int", "long",
        "nullptr", "register", "restrict", "return", "short", "signed", "sizeof", "static", "static_assert",
        "struct", "switch", "thread_local", "true", "typedef", "typeof", "typeof_unqual", "union", "unsigned",
        "void", "volatile", "while", "_Alignas", "_Alignof", "_Atomic", "_BitInt", "_Bool", "_Complex",
        "_Decimal128", "_Decimal32", "_Decimal64", "_Generic", "_Imaginary", "_Noreturn", "_Static_assert",
        "_Thread_local"};
    for (std::string_view k : keywords)
        if (name == k) return true;
    return false;
}

}  // namespace

std::string layout_picture(const Template &tmpl) {
    const TemplateLayout &layout = tmpl.layout();
    std::string picture = "template " + quote_bytes(tmpl.bytes()) + ": " + std::to_string(layout.items) +
                          (layout.items == 1 ? " item in " : " items in ") + std::to_string(layout.pieces) +
                          (layout.pieces == 1 ? " piece\n" : " pieces\n") + stop_text(layout, tmpl.bytes());

    picture += "\nhost record: " + std::to_string(layout.host_record_size) +
               (layout.host_record_size == 1 ? " byte\n" : " bytes\n") + "offset  size  type   items        piece\n";
    for (const LayoutEntry &e : layout.entries) {
        // An array count of 0 marks an entry that is not an array; taking it as 1 gives each item
        // its own piece and keeps the divisions below from dividing by zero.
        int per_piece = e.array == 0 ? 1 : e.array;
        for (std::size_t f = 0; f < e.fields; ++f) {
            auto k = static_cast<int>(f);
            // A slot moves the number on by all the strings behind it, other fields by one. With
            // first_item 4 and per_field 3, the second slot (k = 1) starts at item 7 and covers
            // 7-9.
            int first = is_slot(e) ? e.first_item + k * e.per_field : e.first_item + k;
            // Each slot is a piece of its own, while array elements share one. For an array of 3
            // starting at piece 2, the elements at distance 0 to 2 fall in piece 2 and those at 3
            // to 5 in piece 3.
            int piece = e.first_piece + (is_slot(e) ? k : (first - e.first_item) / per_piece);
            std::string row = right(std::to_string(e.offset + f * e.field_size), 6) + "  " +
                              right(std::to_string(e.field_size), 4) + "  " + left(type_text(e), 5) + "  " +
                              left(items_text(first, is_slot(e) ? e.per_field : 1), 11) + right(std::to_string(piece), 6);
            if (is_slot(e)) row += e.per_field == 1 ? "  a string's handle" : "  the handle of the first of " + std::to_string(e.per_field) + " strings, 2 apart";
            picture += row + "\n";
        }
    }

    picture += "\nrecord string: " + std::to_string(layout.record_size) +
               (layout.record_size == 1 ? " byte" : " bytes") + " when empty; Ln is the length of string item n, Lm..Ln the sum of items m to n\n" +
               "offset                 size    type   item  piece\n";
    // The part of the offset known without the data: numeric sizes plus the 2 bytes that each
    // string, fixed ones included, takes besides its text. The variable part is kept in `strings`.
    std::size_t fixed = 0;
    StringsBefore strings;
    for (const LayoutEntry &e : layout.entries) {
        int per_piece = e.array == 0 ? 1 : e.array;
        for (int k = 0; k < e.items; ++k) {
            int number = e.first_item + k;
            // For the template "%$%" the rows read 0, then 2, then 4+L2: the integer takes 2
            // bytes, the string 2 more plus its length.
            std::string offset = std::to_string(fixed) + (strings.empty() ? "" : "+" + strings.text());
            std::string size = e.type == '$' ? "2+L" + std::to_string(number) : std::to_string(e.field_size);
            picture += left(offset, 21) + "  " + left(size, 6) + "  " + left(type_text(e), 5) + right(std::to_string(number), 6) +
                       right(std::to_string(e.first_piece + k / per_piece), 7) + "\n";
            fixed += e.type == '$' ? 2 : e.field_size;
            // Added only after the row is made, because a string's length moves the items behind
            // it and not the string itself.
            if (e.type == '$') strings.add(number);
        }
    }
    return picture;
}

std::string layout_c_struct(const Template &tmpl, std::string_view name) {
    const TemplateLayout &layout = tmpl.layout();
    if (!is_c_identifier(name)) usage_error("--c " + quote_bytes(name) + ": the name of a struct is a C identifier");
    if (is_c_keyword(name)) usage_error("--c " + quote_bytes(name) + ": a C keyword cannot name a struct");
    if (layout.stop != TemplateStop::End) usage_error(stop_text(layout, tmpl.bytes()).substr(0, stop_text(layout, tmpl.bytes()).find(';')));
    // Reached by an empty template or one made only of $*0 fields; the struct would have no
    // members, which standard C does not allow.
    if (layout.host_record_size == 0) usage_error("the template lays out no byte of a host record");
    std::string c = "/* The host record of the template " + quote_bytes(tmpl.bytes()) + ": " +
                    std::to_string(layout.host_record_size) + " bytes. */\n#include <stdint.h>\n\nstruct " +
                    std::string(name) + " {\n";
    for (const LayoutEntry &e : layout.entries) {
        for (std::size_t f = 0; f < e.fields; ++f) {
            auto k = static_cast<int>(f);
            int first = is_slot(e) ? e.first_item + k * e.per_field : e.first_item + k;
            // A slot for several strings carries its whole range in the name, such as item4_6, so
            // member names stay unique and match the picture's item numbers.
            std::string member = is_slot(e) && e.per_field > 1 ? "item" + std::to_string(first) + "_" + std::to_string(first + e.per_field - 1)
                                                               : "item" + std::to_string(first);
            std::string line;
            if (is_slot(e)) {
                line = "    uint32_t " + member + ";";
                line = left(line, 32) + "/* $: " + (e.per_field == 1 ? std::string("a string's handle") : "the first of " + std::to_string(e.per_field) + " string handles, 2 apart") + " */";
            } else if (e.fixed) {
                // Standard C has no arrays of length zero, so only a note is written; the field
                // takes no bytes and later members keep their offsets.
                if (e.width == 0) {
                    c += "    /* " + member + ": $*0, no bytes */\n";
                    continue;
                }
                line = left("    char " + member + "[" + std::to_string(e.width) + "];", 32) + "/* $*" + std::to_string(e.width) + ": text padded with spaces */";
            } else {
                line = "    " + std::string(c_type(e.type)) + " " + member + ";";
                if (e.type == '@') line = left(line, 32) + "/* @: currency, in ten-thousandths */";
            }
            c += line + "\n";
        }
    }
    // Without packing, a compiler would usually align members: an int32_t after a single int16_t
    // would move from offset 2 to 4. The attribute is GCC and Clang syntax.
    c += "} __attribute__((packed));\n";
    return c;
}

}  // namespace tallow::cli
