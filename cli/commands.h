// The tool's command groups; each adds its subcommands to the application.
#pragma once

namespace CLI {
class App;
}

namespace tallow::cli {

void add_field_and_text_commands(CLI::App &app);  // field ..., text ...
void add_record_commands(CLI::App &app);          // record pack|unpack|count|get|set|show
void add_template_commands(CLI::App &app);        // template info|layout
void add_export_commands(CLI::App &app);          // exports, call
void add_completion_command(CLI::App &app);       // completion bash; added last, as it lists the others

}  // namespace tallow::cli
