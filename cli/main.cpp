// tallow: every export of TALLOW11 from the shell, on strings, streams and record files.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/failure.h"
#include "frame/module.h"

namespace {

// When the command line named a command group but an unknown command of it ("tallow field
// gett"), the message that says so; CLI11 reports only that a command is required.
std::string unknown_command(const CLI::App &app) {
    const CLI::App *at = &app;
    std::string path = "tallow";
    while (!at->get_subcommands().empty()) {
        at = at->get_subcommands().front();
        path += " " + at->get_name();
    }
    std::vector<std::string> rest = at->remaining();
    if (at->get_require_subcommand_min() == 0 || rest.empty()) return "";
    std::string named = path == "tallow" ? rest.front() : path.substr(7) + " " + rest.front();
    return "tallow: unknown command '" + named + "' (see " + path + " --help)\n";
}

}  // namespace

int main(int argc, char **argv) {
    using namespace tallow;
    CLI::App app("tallow: delimited fields, text utilities and record strings from the shell.\n"
                 "Field and text commands read TEXT, or every line of standard input.",
                 "tallow");
    app.set_version_flag("--version", std::string("tallow ") + TALLOW_VERSION + "\n" + frame::kModuleName + ": " +
                                          frame::kModuleDescription);
    app.require_subcommand(1);
    app.failure_message([](const CLI::App *, const CLI::Error &e) {
        return std::string("tallow: ") + e.what() + "\nRun with --help for more information.\n";
    });
    app.footer("Example:\n  tallow field get -d , -n 1 < examples/planets.csv\n"
               "Exit status: 0 done, 1 a record function's result code, 2 bad usage or input.");
    cli::add_field_and_text_commands(app);
    cli::add_record_commands(app);
    cli::add_template_commands(app);
    cli::add_export_commands(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        if (std::string unknown = unknown_command(app); !unknown.empty() && dynamic_cast<const CLI::RequiredError *>(&e)) {
            std::cerr << unknown;
            return cli::kExitUsage;
        }
        return app.exit(e) == 0 ? cli::kExitOk : cli::kExitUsage;
    } catch (const cli::Failure &f) {
        std::cerr << "tallow: " << f.message << '\n';
        return f.status;
    } catch (const std::bad_alloc &) {
        std::cerr << "tallow: out of memory\n";
        return cli::kExitUsage;
    } catch (const std::exception &e) {
        std::cerr << "tallow: " << e.what() << '\n';
        return cli::kExitUsage;
    }
    return cli::kExitOk;
}
