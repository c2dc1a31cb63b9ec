#include "cli/parse_failure.h"

#include <string_view>
#include <vector>

namespace tallow::cli {
namespace {

// The deepest command that the command line chose, and its name as typed ("tallow field get").
const CLI::App *chosen(const CLI::App &top, std::string &path) {
    const CLI::App *at = &top;
    path = "tallow";
    // Without an argument get_subcommands() lists those that were parsed, so the walk stops at the
    // last command given.
    while (!at->get_subcommands().empty()) {
        at = at->get_subcommands().front();
        path += " " + at->get_name();
    }
    return at;
}

// How an option or positional is written in help: "-n N", "--output-delimiter STR", "VALUE".
std::string written(const CLI::App &at, const std::string &name) {
    const CLI::Option *opt = nullptr;
    for (const CLI::Option *o : at.get_options())
        if (o->check_name(name) || o->get_name() == name) opt = o;
    // A name that this command does not know is shown as it came.
    if (opt == nullptr) return name;
    if (opt->get_positional()) return opt->get_type_name().empty() ? opt->get_name() : opt->get_type_name();
    std::string flag = !opt->get_snames().empty() ? "-" + opt->get_snames().front() : "--" + opt->get_lnames().front();
    return opt->get_type_name().empty() ? flag : flag + " " + opt->get_type_name();
}

// The text after the first ": " of a message; the whole text when there is none.
std::string after_colon(std::string_view text) {
    std::size_t colon = text.find(": ");
    return std::string(colon == std::string_view::npos ? text : text.substr(colon + 2));
}

// The text before the first ':' of a message.
std::string before_colon(std::string_view text) { return std::string(text.substr(0, text.find(':'))); }

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string parse_failure(const CLI::App &top, const CLI::ParseError &e) {
    std::string path;
    const CLI::App *at = chosen(top, path);
    const std::string help = " (see " + path + " --help)";
    const std::string what = e.what();
    // The message follows the tool's "tallow: " prefix, so it names the command without
    // the tool: "field get needs -n LIST", and the tool itself as "the command line".
    const std::string command = path == "tallow" ? std::string("the command line") : path.substr(7);

    if (dynamic_cast<const CLI::RequiredError *>(&e) != nullptr) {
        if (starts_with(what, "A subcommand") || starts_with(what, "Requires at least")) {
            std::vector<std::string> rest = at->remaining();
            if (!rest.empty()) {
                std::string named = path == "tallow" ? rest.front() : path.substr(7) + " " + rest.front();
                return "unknown command '" + named + "'" + help;
            }
            std::string names;
            for (const CLI::App *sub : at->get_subcommands({})) names += (names.empty() ? "" : ", ") + sub->get_name();
            return (path == "tallow" ? std::string("a command is needed") : command + " needs a command") + ": " +
                   names + help;
        }
        const std::string suffix = " is required";
        if (what.size() > suffix.size() && what.compare(what.size() - suffix.size(), suffix.size(), suffix) == 0)
            return command + " needs " + written(*at, what.substr(0, what.size() - suffix.size())) + help;
    }
    if (dynamic_cast<const CLI::ExtrasError *>(&e) != nullptr)
        return command + " does not take " + after_colon(what) + help;
    if (dynamic_cast<const CLI::ArgumentMismatch *>(&e) != nullptr) {
        std::string name = before_colon(what);
        if (what.find("missing") != std::string::npos) return command + ": " + written(*at, name) + " needs a value" + help;
        if (what.find("At Most 1 ") != std::string::npos) return command + ": " + written(*at, name) + " is given more than once" + help;
        return command + ": " + written(*at, name) + " is given more values than it takes" + help;
    }
    if (dynamic_cast<const CLI::ConversionError *>(&e) != nullptr ||
        dynamic_cast<const CLI::ValidationError *>(&e) != nullptr)
        return command + ": bad value for " + written(*at, before_colon(what)) + help;
    if (const auto *x = dynamic_cast<const CLI::ExcludesError *>(&e); x != nullptr) {
        std::size_t cut = what.find(" excludes ");
        return command + ": " + what.substr(0, cut) + " and " + what.substr(cut + 10) + " cannot be given together" + help;
    }
    if (dynamic_cast<const CLI::RequiresError *>(&e) != nullptr) {
        std::size_t cut = what.find(" requires ");
        return command + ": " + what.substr(0, cut) + " needs " + what.substr(cut + 10) + help;
    }
    return command + ": the command line is not understood" + help;
}

}  // namespace tallow::cli
