// The tool's command groups; each adds its subcommands to the application.
#pragma once

namespace CLI {
class App;
}

namespace tallow::cli {

void add_field_and_text_commands(CLI::App &app);  // field ..., text ...
void add_record_commands(CLI::App &app);          // record pack|unpack|get|set|show
void add_template_commands(CLI::App &app);        // template info
void add_export_commands(CLI::App &app);          // exports, call

}  // namespace tallow::cli
