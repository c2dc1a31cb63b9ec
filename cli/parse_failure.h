// The tool's own words for what the command-line parser refused: every message names the
// command it is about and where its help is, and none repeats the parser's wording.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace tallow::cli {

// The message, without "tallow: " and without a final newline, for parse error `e` of
// the command line that `top` (the whole tool) was parsing.
std::string parse_failure(const CLI::App &top, const CLI::ParseError &e);

}  // namespace tallow::cli
