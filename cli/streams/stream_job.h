// A field or text command as parsed from the command line: what the stream engine and
// the line-by-line path both run, once per input line.
#pragma once

#include <optional>
#include <string>

#include "cli/streams/field_list.h"

namespace tallow::cli {

enum class StreamKind {
    Get, Put, Insert, Remove, Count, Dlms, FindDlm, Tell, Find, Replace,           // field ...
    Trim, Proper, Reverse, LJust, RJust, CJust, StripOut, LeaveOnly, Translate,    // text ...
};

// True for the text commands, which may apply to columns (-d DELIM -n LIST).
inline bool is_text(StreamKind k) noexcept { return k >= StreamKind::Trim; }

struct StreamJob {
    StreamKind kind = StreamKind::Get;
    std::string delimiter = "\t";
    // field get: the fields to print; a text command: the columns it applies to, when
    // `columns` is set.
    FieldList fields;
    bool columns = false;
    std::optional<std::string> output_delimiter;  // field get
    // -n N (put, insert, remove, finddlm), -p POS (tell), -s START (find), -w WIDTH.
    long number = 0;
    int mode = 1;        // find: the export's mode bits
    std::string text;    // VALUE (put, insert), TEXT (find), NEW (replace), SET, FROM, FILL
    std::string to;      // TO (translate)
    // --csv: each record is a CSV record (which may span lines) split into its unquoted
    // fields by the one-byte delimiter; written back quoted as needed.
    bool csv = false;
    // --header: the first record of each input names the fields, and -n may name them;
    // `list` is then the -n text, read into `fields` once the names are known.
    bool header = false;
    std::string list;
    // -u: the text commands, field finddlm and field tell on UTF-8 characters; a line that
    // is not valid UTF-8 is written unchanged and reported.
    bool utf8 = false;
};

}  // namespace tallow::cli
