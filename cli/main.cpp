// tallow: every export of TALLOW11 from the shell, on files of lines, strings and record files.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/parse_failure.h"
#include "frame/module.h"

int main(int argc, char **argv) {
    using namespace tallow;
    CLI::App app("tallow: delimited fields, text utilities and record strings from the shell.\n"
                 "Field and text commands read every line of their FILEs (standard input for - or none).",
                 "tallow");
    app.set_version_flag("-V,--version", std::string("tallow ") + TALLOW_VERSION + "\n" + frame::kModuleName + ": " +
                                          frame::kModuleDescription);
    app.require_subcommand(1);
    app.footer("Example:\n  tallow field get -d , -n 1 examples/planets.csv\n"
               "Exit status: 0 done; 1 a record function's result code, or a result longer than 65535 bytes;\n"
               "2 bad usage or input.");
    // A command of a group needs only its group's commands made: the tool's start-up is
    // mostly making them. Anything else (help, the version, completion, a mistyped group)
    // gets every command.
    const std::string group = argc > 1 ? argv[1] : "", name = argc > 2 ? argv[2] : "";
    const bool all = group != "field" && group != "text" && group != "record" && group != "template" &&
                     group != "exports" && group != "call";
    if (all) cli::add_field_and_text_commands(app);
    else if (group == "field" || group == "text") cli::add_field_or_text_command(app, group, name);
    if (all || group == "record") cli::add_record_commands(app);
    if (all || group == "template") cli::add_template_commands(app);
    if (all || group == "exports" || group == "call") cli::add_export_commands(app);
    if (all) cli::add_completion_command(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success &e) {
        return app.exit(e);  // --help, --version
    } catch (const CLI::ParseError &e) {
        std::cerr << "tallow: " << cli::parse_failure(app, e) << '\n';
        return cli::kExitUsage;
    } catch (...) {
        return cli::report_current_exception(std::cerr);
    }
    return cli::kExitOk;
}
