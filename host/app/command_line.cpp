/*
 * Turns the argument list into cli_options: cli_parse takes the known flags, the path options with
 * their next argument and the first bare argument as the ROM, and compacts the rest into argv for
 * cli_reject_unknown to check afterwards. Path values become absolute paths held inside the
 * options themselves. The usage text is built from one table, printed in its order.
 */
#include "host/app/command_line.h"

#include <cstdio>
#include <cstring>

#include "diagnostics/coverage/coverage_switch.h"
#include "platform/files/absolute_path.h"

namespace {

struct usage_entry {
    const char* option;
    const char* help;
    const char* help_more;  // second line, or null
};

const usage_entry usage_entries[] = {
    {"<rom>", "ROM to run. Optional: the launcher or a", "cached rom.cfg supplies one otherwise."},
    {"--rom <path>", "the same thing under a flag, for callers",
     "that build a command line programmatically."},
    {"--no-launcher", "boot straight into the game.", nullptr},
    {"--launcher", "force the launcher even with a ROM given.", nullptr},
    {"--config <path>", "use this config.ini instead of anchoring to",
     "the executable's directory."},
    {"--expose-coverage-mod", "show the optional Coverage Capture mod.", nullptr},
    {"--coverage-capture=on|off", "override capture for this run.", nullptr},
    {"--paused", "start paused.", nullptr},
    {"--script <path>", "run an input script.", nullptr},
    {"--framedump <dir>", "write frames to this directory.", nullptr},
    {"--resume-state <path>", "load this save state before the first frame; only",
     "the program's own saves/resume.sav is then deleted."},
    {"--help, -h", "this message.", nullptr},
};

// Options that take the next argument as a path, whatever it begins with.
struct path_option {
    const char* name;
    // Member pointers: value names the option's string field and absolute its 1024-byte buffer, so
    // one loop handles all five path options.
    const char* cli_options::*value;
    char (cli_options::*absolute)[1024];
};

const path_option path_options[] = {
    {"--rom", &cli_options::rom, &cli_options::rom_abs},
    {"--config", &cli_options::config, &cli_options::config_abs},
    {"--script", &cli_options::script, &cli_options::script_abs},
    {"--framedump", &cli_options::framedump, &cli_options::framedump_abs},
    {"--resume-state", &cli_options::resume_state, &cli_options::resume_state_abs},
};

// On success value is repointed at the absolute form inside the options; on failure it keeps the
// argument as given.
void make_absolute(cli_options* o, const path_option& p) {
    const char* value = o->*p.value;
    if (!value) return;
    char* buffer = o->*p.absolute;
    if (platform_absolute_path(value, buffer, sizeof(o->*p.absolute))) o->*p.value = buffer;
}

}  // namespace

// The option column is 21 wide after two spaces, so continuation lines are indented 24 spaces to
// sit under the help text.
std::string cli_usage_text(const char* program) {
    if (!program || !program[0]) program = "<game>";
    std::string text = "usage: ";
    text += program;
    text += " [options] [<rom>]\n\n";
    char line[160];
    for (const usage_entry& e : usage_entries) {
        std::snprintf(line, sizeof line, "  %-21s %s\n", e.option, e.help);
        text += line;
        if (e.help_more) {
            std::snprintf(line, sizeof line, "%24s%s\n", "", e.help_more);
            text += line;
        }
    }
    return text;
}

void cli_usage(const char* program, const char* extra) {
    std::fputs(cli_usage_text(program).c_str(), stderr);
    if (extra && extra[0]) std::fputs(extra, stderr);
}

int cli_parse(int* argc, char*** argv, cli_options* o) {
    // Zeroed first, so every flag is 0 and every path null; coverage_capture then gets -1 for not
    // given.
    std::memset(o, 0, sizeof *o);
    o->coverage_capture = -1;
    int count = *argc;
    char** args = *argv;
    const char* program = count > 0 ? args[0] : nullptr;
    const char* positional = nullptr;
    // Slot 0 keeps the program name; leftovers are packed behind it in their order.
    int kept = count > 0 ? 1 : 0;

    for (int i = 1; i < count; i++) {
        char* arg = args[i];
        if (!arg) break;
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            o->help = 1;
        } else if (!std::strcmp(arg, "--no-launcher")) {
            o->no_launcher = 1;
        } else if (!std::strcmp(arg, "--launcher")) {
            o->launcher = 1;
        } else if (!std::strcmp(arg, "--paused")) {
            o->paused = 1;
        } else if (!std::strcmp(arg, "--expose-coverage-mod")) {
            o->expose_coverage_mod = 1;
        } else if (!std::strncmp(arg, "--coverage-capture=", 19)) {
            // 19 is the prefix length; any value but on or off ends the parse without the usage
            // text.
            const char* value = arg + 19;
            if (!std::strcmp(value, "on")) {
                o->coverage_capture = 1;
            } else if (!std::strcmp(value, "off")) {
                o->coverage_capture = 0;
            } else {
                std::fputs("--coverage-capture requires on or off\n", stderr);
                return 0;
            }
        } else {
            const path_option* taken = nullptr;
            // Names must match whole: --rom=x is no path option, so it is left over for
            // cli_reject_unknown to refuse.
            for (const path_option& p : path_options) {
                if (!std::strcmp(arg, p.name)) taken = &p;
            }
            if (taken) {
                if (i + 1 >= count || !args[i + 1]) {
                    std::fprintf(stderr, "%s requires a path\n\n", taken->name);
                    cli_usage(program, nullptr);
                    return 0;
                }
                // The next argument is the value even when it starts with a dash.
                o->*taken->value = args[++i];
            } else if (!positional && arg[0] && arg[0] != '-') {
                // Only the first argument not starting with a dash becomes the ROM; later ones,
                // empty ones and a lone "-" are left over.
                positional = arg;
            } else {
                args[kept++] = arg;
            }
        }
    }
    // kept never exceeds argc, and argv[argc] is null by the language, so this slot lies inside
    // the array.
    args[kept] = nullptr;
    *argc = kept;

    // Help returns before the conflict check, the path conversion and the coverage setup.
    if (o->help) return 1;
    if (o->launcher && o->no_launcher) {
        std::fputs("--launcher and --no-launcher are mutually exclusive\n\n", stderr);
        cli_usage(program, nullptr);
        return 0;
    }
    if (o->rom && positional && std::strcmp(o->rom, positional) != 0) {
        std::fprintf(stderr, "note: --rom %s overrides the positional ROM %s\n", o->rom,
                     positional);
    }
    if (!o->rom) o->rom = positional;
    for (const path_option& p : path_options) make_absolute(o, p);
    // Hands over the command-line coverage choices now; the start-up calls this again after the
    // config is read.
    tier2_set_launch(o->expose_coverage_mod, -1, o->coverage_capture);
    return 1;
}

// Plain words and a lone "-" pass; the first other argument beginning with a dash is reported with
// the usage, and 0 is returned.
int cli_reject_unknown(int argc, char** argv, const char* program, const char* extra) {
    for (int i = 1; i < argc && argv[i]; i++) {
        const char* arg = argv[i];
        if (arg[0] != '-' || !arg[1]) continue;
        std::fprintf(stderr, "unknown option: %s\n\n", arg);
        cli_usage(program ? program : argv[0], extra);
        return 0;
    }
    return 1;
}
