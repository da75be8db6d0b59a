// The Windows form of the rebuild script. Values reach cmd.exe only inside
// quoted set lines; the title is caret-escaped where it is expanded, and the
// log path reaches PowerShell through the environment, never its quoting.
#include <string>

#include "launcher/core/codegen/rebuild_job.h"

namespace {

// Doubles each percent sign. When cmd.exe reads a set line in a batch file it turns "%%" back into
// one "%". So "50%off" is written as "50%%off", and the variable then holds "50%off" instead of an
// attempt to expand a variable.
std::string doubled_percent(const std::string& value) {
    std::string out;
    for (char c : value) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

// Puts a caret before each of & | < > ^ so that these characters reach the title and echo lines as
// literal text and not as cmd.exe operators. For example, "A&B" becomes "A^&B".
std::string caret_escaped(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '&' || c == '|' || c == '<' || c == '>' || c == '^') out += '^';
        out += c;
    }
    return out;
}

// Drops carriage returns, line feeds and double quotes. A line break would end the title line
// early, and a quote would close the quoted set "DISPLAY=..." line.
std::string title_without_breaks(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c != '\r' && c != '\n' && c != '"') out += c;
    }
    return out;
}

// A double quote would close a quoted set line, and a line break would start a new command, so a
// path holding either is refused.
bool path_is_safe(const std::string& value) { return value.find_first_of("\"\r\n") == std::string::npos; }

}  // namespace

bool rebuild_cmd_text(const rebuild_values& values, std::string* text, std::string* why) {
    const std::pair<const char*, const std::string*> paths[] = {
        {"CMAKE", &values.cmake}, {"BUILD_DIR", &values.build_dir}, {"EXE", &values.program},
        {"ROOT", &values.root},   {"TARGET", &values.target},       {"PACK", &values.pack},
    };
    // All six paths are checked before any text is formed. On a refusal, *text is left untouched
    // and only *why is set.
    for (const auto& [name, value] : paths) {
        if (!path_is_safe(*value)) {
            if (why != nullptr) *why = std::string("The ") + name + " path holds a double quote or a line break.";
            return false;
        }
    }
    // Breaks and quotes are removed first, then carets are added. The same escaped form is stored
    // in DISPLAY, which echo expands again later.
    std::string title = caret_escaped(title_without_breaks(values.title));
    std::string out;
    auto line = [&out](const std::string& content) { out += content + "\r\n"; };
    line("@echo off");
    line("setlocal EnableExtensions");
    line("title " + title + " - rebuilding");
    const std::pair<const char*, std::string> settings[] = {
        {"PARENT_PID", std::to_string(values.parent_pid)},
        {"CMAKE", values.cmake},
        {"BUILD_DIR", values.build_dir},
        {"EXE", values.program},
        {"ROOT", values.root},
        {"TARGET", values.target},
        {"DISPLAY", title},
        {"PACK", values.pack},
    };
    // Each value becomes set "NAME=value". The outer quotes keep spaces and operators inside the
    // assignment, and the doubled percents keep the value from being expanded when the line is
    // read.
    for (const auto& [name, value] : settings) line(std::string("set \"") + name + "=" + doubled_percent(value) + "\"");
    // The log path is built from %BUILD_DIR% inside cmd.exe. PowerShell later reads it from
    // $env:OSTREL_REBUILD_LOG, so the path is never quoted for PowerShell.
    line("set \"OSTREL_REBUILD_LOG=%BUILD_DIR%\\ostrel_rebuild.log\"");
    const char* const body[] = {
        "echo Waiting for %DISPLAY% to exit...",
        ":waitloop",
        "tasklist /FI \"PID eq %PARENT_PID%\" 2>NUL | findstr /I \"%PARENT_PID%\" >NUL",
        "if not errorlevel 1 (",
        "  ping -n 2 127.0.0.1 >NUL",
        "  goto waitloop",
        ")",
        "if exist \"%PACK%\\env.bat\" call \"%PACK%\\env.bat\"",
        "cd /d \"%ROOT%\"",
        "if not exist \"%BUILD_DIR%\\CMakeCache.txt\" (",
        "  powershell -NoProfile -Command \"Get-ChildItem -Recurse -File -Exclude build | Where-Object { "
        "$_.LastWriteTime -gt (Get-Date) } | ForEach-Object { $_.LastWriteTime = Get-Date }\"",
        "  echo Configuring...",
        "  \"%CMAKE%\" -S \"%ROOT%\" -B \"%BUILD_DIR%\" -G Ninja -DCMAKE_BUILD_TYPE=Release",
        "  if errorlevel 1 (",
        "    echo.",
        "    echo Configure failed. Fix the errors above, then retry.",
        "    pause",
        "    exit /b 1",
        "  )",
        ")",
        "echo Building...",
        "\"%CMAKE%\" --build \"%BUILD_DIR%\" --parallel --target \"%TARGET%\" 2>&1 | powershell -NoProfile "
        "-Command \"$input | Tee-Object -FilePath $env:OSTREL_REBUILD_LOG -Append\"",
        "if errorlevel 1 (",
        "  echo.",
        "  echo Build failed. Fix the errors above, then rebuild manually.",
        "  pause",
        "  exit /b 1",
        ")",
        "echo Starting %DISPLAY%...",
        "start \"\" /D \"%ROOT%\" \"%EXE%\" --launcher",
        "endlocal",
    };
    // The body polls tasklist until the parent PID is gone, pausing between tries through ping. It
    // configures only when CMakeCache.txt is missing, builds the target with its output teed into
    // the log, and starts the program.
    for (const char* content : body) line(content);
    *text = out;
    return true;
}
