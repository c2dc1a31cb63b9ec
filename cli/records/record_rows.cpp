#include "cli/records/record_rows.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "cli/escapes.h"
#include "cli/failure.h"
#include "cli/real_chars.h"
#include "cli/records/item_value.h"

namespace tallow::cli {
namespace {

// The text of a JSON number: integers in decimal, reals as the shortest text that reads
// back as the same double.
std::string number_text(const nlohmann::json &value) {
    if (value.is_number_integer()) return value.is_number_unsigned() ? std::to_string(value.get<std::uint64_t>())
                                                                     : std::to_string(value.get<std::int64_t>());
    char buffer[64];
    auto [end, error] = real_to_chars(buffer, buffer + sizeof buffer, value.get<double>());
    return std::string(buffer, error == std::errc() ? end : buffer);
}

// The bytes of a hex string of a {"hex": ...} value; empty and false when it is not one.
bool hex_bytes(const nlohmann::json &value, std::string &bytes) {
    if (!value.is_object() || value.size() != 1 || !value.contains("hex") || !value["hex"].is_string()) return false;
    const std::string &hex = value["hex"].get_ref<const std::string &>();
    if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return true;
}

}  // namespace

std::vector<std::string_view> split_row(std::string_view line, std::string_view delimiter) {
    std::vector<std::string_view> fields;
    for (;;) {
        std::size_t at = line.find(delimiter);
        if (at == std::string_view::npos) break;
        fields.push_back(line.substr(0, at));
        line.remove_prefix(at + delimiter.size());
    }
    fields.push_back(line);
    return fields;
}

// At most the first 80 bytes of a value quoted in a message (cut at a character's start),
// then "..." when there was more.
static std::string shortened(std::string text) {
    constexpr std::size_t kShown = 80;
    if (text.size() <= kShown) return text;
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}

std::vector<std::string> json_row(std::string_view line, const std::vector<ItemType> &types) {
    nlohmann::json row;
    try {
        row = nlohmann::json::parse(line);
    } catch (const nlohmann::json::parse_error &e) {
        // \ud800 without its pair names no character: say so rather than "not JSON"
        if (std::string_view(e.what()).find("surrogate") != std::string_view::npos)
            usage_error("not a JSON array of values: a string holds a lone surrogate (a \\uD800 to \\uDFFF escape "
                        "without its pair), which names no character");
        usage_error("not a JSON array of values");
    }
    if (!row.is_array()) usage_error("not a JSON array of values");
    if (row.size() != types.size())
        usage_error(std::to_string(row.size()) + (row.size() == 1 ? " value" : " values") +
                    "; the template lays out " + std::to_string(types.size()));
    std::vector<std::string> texts;
    texts.reserve(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        const nlohmann::json &value = row[i];
        const ItemType &type = types[i];
        auto refuse = [&](const char *needs) {
            usage_error("item " + std::to_string(i + 1) + " (" + type.text() + "): " + needs + ", not " +
                        shortened(value.dump()));
        };
        std::string bytes;
        if (!type.numeric()) {
            if (value.is_string()) texts.push_back(value.get<std::string>());
            else if (hex_bytes(value, bytes)) texts.push_back(bytes);
            else refuse("needs a string, or {\"hex\": \"...\"}");
        } else if (type.code == '%' || type.code == '&') {
            if (!value.is_number_integer()) refuse("needs a whole number");
            texts.push_back(number_text(value));
        } else if (value.is_number()) {
            texts.push_back(number_text(value));
        } else if (value.is_string() && (type.code == '@' || value == "nan" || value == "inf" || value == "-inf")) {
            texts.push_back(value.get<std::string>());
        } else {
            refuse(type.code == '@' ? "needs a number, or a decimal in a string" : "needs a number, or \"nan\", \"inf\", \"-inf\"");
        }
    }
    return texts;
}

nlohmann::json json_row_value(const ItemType &type, const std::string &bytes) {
    nlohmann::json value = json_value(type, bytes);
    if (type.numeric()) return value;
    try {
        (void)value.dump();  // a string that is not UTF-8 text cannot be written as JSON
        return value;
    } catch (const nlohmann::json::type_error &) {
        return nlohmann::json{{"hex", hex_of(bytes)}};
    }
}

}  // namespace tallow::cli
