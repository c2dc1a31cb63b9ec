/*
 * Turns packed records into separator-delimited text lines, and locates or replaces single items
 * of one record, guided by a template. For decoding, as_stream and as_single frame the bytes,
 * add_record writes a line for each framed record, and decode_file picks the reading. item_spans
 * and set_value work from a template scan instead of a codec. decode_file and set_value hand
 * exceptions back as messages, but item_spans lets them through, so its caller must catch them.
 */
#include "web/src/record_view.h"

#include <nlohmann/json.hpp>

#include "cli/escapes.h"
#include "cli/failure.h"
#include "cli/records/item_value.h"
#include "cli/records/record_layout.h"
#include "cli/records/record_rows.h"
#include "record/kernels/result_codes.h"
#include "web/src/json_text.h"
#include "tallow11/tallow11.hpp"

namespace tallow::web {
namespace {

// kField ends each of the offset, status and message, and kValue stands between values.
// append_json escapes control characters inside strings, so neither these nor the closing '\n' can
// occur within a value.
constexpr char kField = '\x1e', kValue = '\x1f';

// The message of a record function's result code, as the tool words it.
std::string result_message(const char *export_name, int code) {
    const char *meaning = record::result_code_text(code);
    return std::string(export_name) + " returned " + std::to_string(code) + ": " +
           (meaning != nullptr ? meaning : "an unknown result code");
}

// The warning for a record that holds fewer items than the template, or bytes after its
// last one, as `tallow record unpack` words it; empty when it fits.
std::string misfit(const cli::RecordCodec &codec, const cli::RecordCodec::Unpacked &u, std::string_view record) {
    // Too few items is tested first, so a record is reported for one misfit only.
    if (u.items_reached < codec.values())
        return "the record string holds " + std::to_string(u.items_reached) + " of the template's " +
               std::to_string(codec.values()) + " items; the rest were not fetched and show as empty";
    if (u.end < record.size()) {
        std::size_t extra = record.size() - u.end;
        return extra == 1 ? std::string("1 byte after the last item is not described by the template")
                          : std::to_string(extra) + " bytes after the last item are not described by the template";
    }
    return "";
}

// Appends the line of one record; returns its status.
enum class Fit { Exact, Warning, Damaged };
// The offset is the record's place in the file; in a stream that is where its length word begins,
// not its data.
Fit add_record(const cli::RecordCodec &codec, std::string_view record, std::size_t offset, std::string &lines) {
    cli::RecordCodec::Unpacked u = codec.unpack(record);
    lines += std::to_string(offset);
    lines += kField;
    // A damaged record still gets all its separators, with the values part empty, so its line
    // splits like the others.
    if (u.code != 0) {
        lines += "damaged";
        lines += kField;
        lines += result_message("SS_FETCHALL", u.code);
        lines += kField;
        lines += '\n';
        return Fit::Damaged;
    }
    std::string warning = misfit(codec, u, record);
    lines += warning.empty() ? "ok" : "warning";
    lines += kField;
    lines += warning;
    lines += kField;
    for (std::size_t i = 0; i < u.values.size(); ++i) {
        if (i > 0) lines += kValue;
        append_json(codec.type_of(i), u.values[i], lines);
    }
    lines += '\n';
    return warning.empty() ? Fit::Exact : Fit::Warning;
}

// The file read as a stream of records. `fits` is set when every record fits exactly and
// the length words frame the whole file.
Decoded as_stream(const cli::RecordCodec &codec, std::string_view bytes, bool &fits) {
    Decoded d;
    d.stream = true;
    fits = true;
    std::size_t at = 0;
    while (at < bytes.size()) {
        ++d.records;
        // A length word takes two bytes, so a single leftover byte cannot start a record.
        if (bytes.size() - at < 2) {
            d.lines += std::to_string(at) + kField + "damaged" + kField + "the stream ends inside its length word" + kField + '\n';
            ++d.damaged;
            fits = false;
            break;
        }
        // Low byte first. The casts to unsigned keep bytes from 0x80 up from sign-extending: 0x2C
        // 0x01 gives 44 + 256 = 300.
        std::size_t length = static_cast<std::uint8_t>(bytes[at]) | static_cast<std::size_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8;
        std::size_t present = bytes.size() - at - 2;
        // Once a length runs past the end, the start of the next record is unknown, so reading
        // stops here.
        if (length > present) {
            d.lines += std::to_string(at) + kField + "damaged" + kField + "its length word says " + std::to_string(length) +
                       (length == 1 ? " byte" : " bytes") + " but the stream ends after " + std::to_string(present) + kField + '\n';
            ++d.damaged;
            fits = false;
            break;
        }
        Fit fit = add_record(codec, bytes.substr(at + 2, length), at, d.lines);
        // Damage inside a well-framed record does not stop the stream, since its length still
        // leads to the next one. A warning clears `fits` without counting as damage.
        if (fit == Fit::Damaged) ++d.damaged;
        if (fit != Fit::Exact) fits = false;
        // Moves on by at least 2 even for a zero length, so the loop always ends.
        at += 2 + length;
    }
    return d;
}

Decoded as_single(const cli::RecordCodec &codec, std::string_view bytes, bool &fits) {
    Decoded d;
    d.records = 1;
    Fit fit = add_record(codec, bytes, 0, d.lines);
    d.damaged = fit == Fit::Damaged ? 1 : 0;
    fits = fit == Fit::Exact;
    return d;
}

}  // namespace

Decoded decode_file(std::string_view tmpl, std::string_view bytes, FileKind kind) {
    try {
        cli::RecordCodec codec{std::string(tmpl)};
        bool stream_fits = false, single_fits = false;
        if (kind == FileKind::Stream) return as_stream(codec, bytes, stream_fits);
        if (kind == FileKind::Single) return as_single(codec, bytes, single_fits);
        Decoded stream = as_stream(codec, bytes, stream_fits);
        // An empty file passes as a stream of no records, so it is left to the single reading.
        if (stream_fits && !bytes.empty()) return stream;
        Decoded single = as_single(codec, bytes, single_fits);
        // A single record wins by fitting exactly or by having less damage. On a tie, such as one
        // damaged record each way, the stream reading is kept.
        if (single_fits || single.damaged < stream.damaged) return single;
        return stream;
    } catch (const cli::Failure &f) {
        Decoded d;
        d.error = f.message;
        return d;
    } catch (const std::exception &e) {
        Decoded d;
        d.error = e.what();
        return d;
    }
}

std::string item_spans(std::string_view tmpl, std::string_view record) {
    cli::TemplateScan scan = cli::scan_template(tmpl, cli::TemplateEnd::Length);
    cli::RecordWalk walk = cli::walk_record(scan, record);
    std::string spans;
    for (const cli::RecordItem &item : walk.items) {
        if (!spans.empty()) spans += ' ';
        // Offset and size pairs in one flat list: items of 2 and 4 bytes at offsets 0 and 2 give
        // "0 2 2 4".
        spans += std::to_string(item.offset) + ' ' + std::to_string(item.size);
    }
    return spans;
}

Edit set_value(std::string_view tmpl, std::string_view record, int item_no, std::string_view text) {
    Edit edit;
    try {
        cli::TemplateScan scan = cli::scan_template(tmpl, cli::TemplateEnd::Length);
        // Numbers below 1 are refused before the cast, which would turn -1 into 4294967295.
        std::optional<cli::ItemType> type =
            item_no < 1 ? std::nullopt : cli::item_type(scan, static_cast<std::uint32_t>(item_no));
        if (!type) cli::usage_error("the template has no item " + std::to_string(item_no));
        std::string value_text;
        // json_row reads an array of values, so the one value is wrapped as such: 5 becomes [5].
        std::string as_array = "[" + std::string(text) + "]";
        try {
            // text that is no JSON value at all is the value as `record set` reads it
            value_text = nlohmann::json::accept(as_array) ? cli::json_row(as_array, {*type}).front() : std::string(text);
        } catch (cli::Failure &f) {
            if (!type->numeric()) {
                value_text = text;  // a string item takes JSON that is no string as its text
            } else {
                // json_row saw an array of one, so its message says "item 1"; those 6 characters
                // are swapped for the real number. The failure is caught by reference, so the
                // rethrow carries the new text.
                if (f.message.starts_with("item 1 ")) f.message.replace(0, 6, "item " + std::to_string(item_no));
                throw;
            }
        }
        std::string value = cli::encode_value(*type, value_text, "VALUE");
        // The edit works on a copy, and the caller's record stays as it was.
        edit.record = record;
        try {
            set_item(scan.tmpl, edit.record, item_no, cli::value_of_bytes(*type, value));
        } catch (const RecordError &e) {
            cli::usage_error(result_message("SS_STOREITEM", e.code()));
        } catch (const std::out_of_range &) {
            cli::usage_error("the record string ends before item " + std::to_string(item_no) + "; nothing was stored");
        }
        edit.ok = true;
    } catch (const cli::Failure &f) {
        // Drops the copy, so a failed edit never hands back a record that looks usable.
        edit.record.clear();
        edit.message = f.message;
    } catch (const std::exception &e) {  // a template or value over 65535 bytes
        edit.record.clear();
        edit.message = e.what();
    }
    return edit;
}

}  // namespace tallow::web
