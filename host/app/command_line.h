// The program's command line: options, usage text and leftover checks.
#pragma once
#include <string>

struct cli_options {
    const char* rom;           // --rom, else the positional ROM
    const char* config;
    const char* script;
    const char* framedump;     // a directory
    const char* resume_state;
    int paused;
    int launcher;
    int no_launcher;
    int expose_coverage_mod;
    int coverage_capture;      // -1 not given, 0 off, 1 on
    int help;
    // Absolute forms of the five path values; each value points here, or at
    // the argument itself when the conversion failed.
    char rom_abs[1024];
    char config_abs[1024];
    char script_abs[1024];
    char framedump_abs[1024];
    char resume_state_abs[1024];
};

// Parses and compacts the argument list: on return argv holds the program
// name, the leftover arguments and a null, and *argc their count.
// Returns 0 on a bad command line (the reason is already printed).
int cli_parse(int* argc, char*** argv, cli_options* options);

// Refuses the first leftover that looks like an option. Returns 1 when none.
int cli_reject_unknown(int argc, char** argv, const char* program, const char* extra);

// The usage text for the program name ("<game>" when null or empty).
std::string cli_usage_text(const char* program);
// Prints the usage on standard error, then the extra text when non-empty.
void cli_usage(const char* program, const char* extra);
