/*
 * Starts a new copy of this executable with the given arguments, handed to platform_spawn as an
 * argument vector. A Windows-style quoted command line is built alongside and is printed only when
 * the spawn fails.
 */
#include "host/app/relaunch.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/app/exe_dir.h"
#include "platform/process.h"

int append_quoted_arg(char* buffer, size_t capacity, size_t* position, const char* argument) {
    if (!buffer || !position || !argument) return 0;
    std::string quoted;
    if (*position != 0) quoted += ' ';
    quoted += '"';
    size_t backslashes = 0;
    for (const char* c = argument;; c++) {
        if (*c == '\\') {
            backslashes++;
            continue;
        }
        if (*c == '"') {
            quoted.append(2 * backslashes + 1, '\\');
        } else if (*c == 0) {
            quoted.append(2 * backslashes, '\\');
            break;
        } else {
            quoted.append(backslashes, '\\');
        }
        quoted += *c;
        backslashes = 0;
    }
    quoted += '"';
    // The +1 leaves room for the terminator. On failure nothing is written and position stays
    // unchanged.
    if (*position + quoted.size() + 1 > capacity) return 0;
    quoted.copy(buffer + *position, quoted.size());
    *position += quoted.size();
    buffer[*position] = 0;
    return 1;
}

int relaunch_self(int count, const char* const* arguments) {
    char exe[1024];
    if (!module_path(exe, sizeof exe)) {
        std::fputs("[relaunch] cannot determine this executable's path\n", stderr);
        return 0;
    }
    // The quoted line is only for the report, but keeps the size limit that
    // a command line has.
    char line[8192];
    size_t position = 0;
    // The executable comes first, also as argv[0]. A list that overflows the 8192-byte line fails
    // here, before anything is started.
    if (!append_quoted_arg(line, sizeof line, &position, exe)) return 0;
    std::vector<std::string> argv{exe};
    for (int i = 0; i < count; i++) {
        if (!append_quoted_arg(line, sizeof line, &position, arguments[i])) return 0;
        argv.emplace_back(arguments[i]);
    }
    std::string error;
    if (platform_spawn(argv, &error) < 0) {
        std::fprintf(stderr, "[relaunch] starting the program failed (%s): %s\n", error.c_str(),
                     line);
        return 0;
    }
    return 1;
}
