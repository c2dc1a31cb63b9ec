// The arguments of `tallow call`: each command-line word read by the kind of the export's
// argument it stands for, bound to the call, and read back after it to show what the
// export changed. A value of SS_STOREITEM or SS_FETCHITEM must be of its item's type,
// since the export takes a numeric value for the address of a variable of the item's
// width and a string value for a handle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/call/bound_call.h"
#include "cli/output/line_io.h"
#include "cli/records/item_type.h"

namespace tallow::cli {

// The name of argument i of an export, from the table's list of names.
std::string arg_name(const frame::ExportEntry &e, std::size_t i);

// How an argument of each kind is written on the command line.
const char *arg_syntax(frame::ArgKind kind);

// A call of one export with its arguments read from words, owning every string and
// block it made for them.
class PreparedCall {
public:
    // `words` holds the export's name (any case) and its arguments in declared order;
    // with `escapes`, string arguments may hold \\ \t \n \r \0 \xHH. A usage error when
    // the export is unknown, the count is wrong or an argument does not read as its kind.
    PreparedCall(const std::vector<std::string> &words, bool escapes);
    ~PreparedCall();
    PreparedCall(const PreparedCall &) = delete;
    PreparedCall &operator=(const PreparedCall &) = delete;

    const frame::ExportEntry &entry() const noexcept { return call_.entry(); }

    // Calls the export and writes its result, then "name=value" for every argument it
    // changed: a string shown as it is when it is printable text, else as a C-style
    // literal; a host record as x and hex; a number in decimal. At most once.
    void invoke(Output &out);

private:
    struct Held {
        frame::ArgKind kind = frame::ArgKind::Int16;
        std::string before;        // the bytes before the call
        OwnedString string;        // a String argument, or a Value's string
        ItemType value_type;       // a Value's type
        std::vector<std::uint8_t> number;  // a Value's numeric variable, of exactly its width
        void *block = nullptr;     // a HostRecord's block
        std::size_t block_size = 0;
        std::string now() const;
    };

    void bind(std::size_t i, const std::string &text, bool escapes);
    // Ends the strings that the export made for the host record's string slots, which
    // the tool was handed as the program: those of slots it changed to a new handle.
    void end_strings_made_for_slots() noexcept;
    void check_value_suits_item(const std::vector<std::string> &words) const;

    BoundCall call_;
    std::vector<Held> held_;
    bool invoked_ = false;
};

// The text of bytes an export put into a string argument: as it is when every byte is
// printable ASCII and it does not begin with a double quote, else a C-style literal.
std::string shown_string(std::string_view bytes);

}  // namespace tallow::cli
