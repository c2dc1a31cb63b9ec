// Helpers shared by the commands for their string arguments and help texts.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>

#include "cli/escapes.h"
#include "cli/failure.h"

namespace tallow::cli {

// The -e flag of a command: when set, the escapes \\ \t \n \r \0 \xHH in the command's
// string arguments stand for the bytes they name.
inline void add_escapes_flag(CLI::App *command, bool &escapes) {
    command->add_flag("-e,--escapes", escapes, "Interpret \\\\ \\t \\n \\r \\0 \\xHH in string arguments");
}

// A string argument as the bytes it stands for.
inline std::string argument_bytes(const std::string &text, bool escapes, std::string_view what) {
    return escapes ? decode_escapes(text, what) : text;
}

// A template argument as the bytes it stands for; a usage error naming `what` when it is
// longer than the 65535 bytes a template (a host string) holds.
inline std::string template_argument(const std::string &text, bool escapes, std::string_view what) {
    std::string bytes = argument_bytes(text, escapes, what);
    if (bytes.size() > 65535)
        usage_error(std::string(what) + ": a template of " + std::to_string(bytes.size()) +
                    " bytes; a template holds at most 65535");
    return bytes;
}

// The -o option of a command that writes a file: the path goes to `path`, which stays
// empty (standard output) when -o is not given. An empty name given to -o is a usage error,
// never taken for standard output: "-" is how standard output is named.
inline CLI::Option *add_output_option(CLI::App *command, std::string &path, const std::string &description) {
    return command->add_option("-o,--output", path, description)->type_name("FILE")->each([](const std::string &given) {
        if (given.empty()) usage_error("-o: an empty file name; give a file, or - for standard output");
    });
}

// The help footer of a command: one example with what it prints.
inline std::string example(std::string_view command, std::string_view prints) {
    std::string text = "Example:\n  " + std::string(command);
    if (!prints.empty()) text += "\n  " + std::string(prints);
    return text;
}

}  // namespace tallow::cli
