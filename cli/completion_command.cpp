// completion bash: a bash completion script for the tool, made from the tool's own
// commands and options, so that it completes exactly what the tool takes: the commands
// of each group, each command's options, files where a file is expected, and the names
// of the exports after `call`.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstring>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/output/line_io.h"
#include "frame/export_table.h"

namespace tallow::cli {
namespace {

// The names an option is written with: "-o --output".
std::string option_names(const CLI::Option &o) {
    // Each name gets a space in front, so the lists of several options join by plain concatenation
    // and stay separated.
    std::string names;
    for (const std::string &s : o.get_snames()) names += " -" + s;
    for (const std::string &l : o.get_lnames()) names += " --" + l;
    return names;
}

// One case of the script for the command at `path` (" record pack"), then its commands'.
void add_cases(const CLI::App &command, const std::string &path, std::string &paths, std::string &cases) {
    // subs and opts become word lists for compgen and lose their leading space below; valued and
    // files keep a space on both sides of a name, because the script searches them for a whole
    // word.
    std::string subs, opts, valued, files;
    // The empty filter makes CLI11 give all the subcommands defined; the call without an argument
    // would give those parsed on this run.
    for (const CLI::App *sub : command.get_subcommands({})) {
        if (sub->get_name().empty()) continue;
        subs += " " + sub->get_name();
    }
    for (const CLI::Option *o : command.get_options()) {
        if (!o->nonpositional()) continue;
        std::string names = option_names(*o);
        opts += names;
        if (o->get_expected_max() != 0) {  // flags take no value
            valued += names;
            if (o->get_type_name() == "FILE") files += names;
        }
    }
    // The top command has the empty path, the value the script starts from: it needs a case to
    // look up, but no pattern for a typed word to reach.
    if (!path.empty()) paths += "|\"" + path + "\"";
    // The space that closes valued and files lets the script look for " $prev ": in " -o --output
    // " the word -o is found, but --out is not.
    cases += "        \"" + path + "\") subs=\"" + (subs.empty() ? "" : subs.substr(1)) + "\" opts=\"" +
             (opts.empty() ? "" : opts.substr(1)) + "\" valued=\"" + valued + " \" files=\"" + files + " \" ;;\n";
    for (const CLI::App *sub : command.get_subcommands({}))
        if (!sub->get_name().empty()) add_cases(*sub, path + " " + sub->get_name(), paths, cases);
}

// The script walks the words before the cursor and extends path while "$path $word" is a known
// path: for `tallow record pack -` it goes from empty to " record" to " record pack". The case for
// that path sets the lists that the current word is completed from. paths.substr(1) drops the
// first '|' and throws on an empty string, so the top command must have a named subcommand.
std::string bash_script(const CLI::App &top) {
    std::string paths, cases;
    add_cases(top, "", paths, cases);
    std::string exports;
    for (const frame::ExportEntry &e : frame::export_table()) exports += std::string(exports.empty() ? "" : " ") + e.name;
    return "# bash completion for tallow, made by `tallow completion bash`\n"
           "_tallow() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    local path= operands=0 i word subs opts valued files\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        word=${COMP_WORDS[i]}\n"
           "        case \"$path $word\" in\n"
           "            " + paths.substr(1) + ") path=\"$path $word\" ;;\n"
           "            *) [[ $word != -* ]] && operands=$((operands + 1)) ;;\n"
           "        esac\n"
           "    done\n"
           "    case \"$path\" in\n" + cases +
           "    esac\n"
           "    if [[ $valued == *\" $prev \"* ]]; then\n"
           "        [[ $files == *\" $prev \"* ]] && COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
           "    elif [[ $path == \" call\" && $operands == 0 ]]; then\n"
           "        COMPREPLY=($(compgen -W \"" + exports + "\" -- \"$cur\"))\n"
           "    elif [[ -n $subs ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$subs\" -- \"$cur\"))\n"
           "    else\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -o filenames -F _tallow tallow\n";
}

}  // namespace

void add_completion_command(CLI::App &app) {
    CLI::App *completion = app.add_subcommand("completion", "Print a shell completion script for the tool");
    completion->require_subcommand(1);
    completion->footer("In bash, source <(tallow completion bash) completes the tool's commands from then on.\n" +
                       example("tallow completion bash > ~/.local/share/bash-completion/completions/tallow", ""));
    CLI::App *bash = completion->add_subcommand("bash", "Print the bash completion script: source <(tallow completion bash)");
    bash->footer(example("tallow completion bash > ~/.local/share/bash-completion/completions/tallow", ""));
    // The script is built when the callback runs, during parsing, so it also covers commands added
    // after this one; app must still be alive then.
    bash->callback([&app] {
        Output out(STDOUT_FILENO);
        out.write(bash_script(app));
        if (!out.flush()) usage_error(std::string("cannot write standard output: ") + std::strerror(out.error()));
    });
}

}  // namespace tallow::cli
