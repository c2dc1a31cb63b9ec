// The root of cli/: main, the registration of the command groups below, the messages a
// command ends with (failure.h, parse_failure.h) and the helpers every room uses to read
// its arguments (arguments.h, escapes.h, numbers.h). The commands live in rooms:
// streams/ (field and text commands), records/ (record and template commands), call/
// (exports and call) and output/ (where bytes go); each room's main header says what it
// holds and what it uses.
//
// The tool's command groups; each adds its subcommands to the application.
#pragma once

#include <string_view>

namespace CLI {
class App;
}

namespace tallow::cli {

void add_field_and_text_commands(CLI::App &app);  // field ..., text ...
// Only `group`'s command `name` ("field", "get"), when the two name one: for a command
// line that runs it, which needs no other command made. Else every command, as above.
void add_field_or_text_command(CLI::App &app, std::string_view group, std::string_view name);
void add_record_commands(CLI::App &app);          // record pack|unpack|count|get|set|show
void add_template_commands(CLI::App &app);        // template info|layout
void add_export_commands(CLI::App &app);          // exports, call
void add_completion_command(CLI::App &app);       // completion bash; added last, as it lists the others

}  // namespace tallow::cli
