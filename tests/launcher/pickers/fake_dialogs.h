// Fake zenity and kdialog programs on a private PATH: each records its
// arguments one per line as <arg> and answers as the test chose (a path, a
// cancel, a crash or an unexpected exit code). The scripts use shell
// built-ins only, so PATH can hold nothing else.
#pragma once
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "tests/support/test_paths.h"

// Sets or unsets variables for one scope and puts the old values back.
struct scoped_vars {
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    void set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = platform_getenv(name.c_str());
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        platform_setenv(name.c_str(), value ? value->c_str() : nullptr);
    }
    ~scoped_vars() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            platform_setenv(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
    }
};

struct fake_dialogs {
    std::string dir = test_temp_dir("fake_dialogs");
    scoped_vars vars;

    // programs: "zenity", "kdialog", both or neither.
    explicit fake_dialogs(const std::vector<std::string>& programs) {
        const std::string script =
            "#!/bin/sh\n"
            "d=\"$FAKE_DIALOG_DIR\"\n"
            "{ printf '[%s]\\n' \"${0##*/}\"; for a in \"$@\"; do printf '<%s>\\n' \"$a\"; done; } >> \"$d/argv\"\n"
            "IFS= read -r mode < \"$d/mode\"\n"
            "case \"$mode\" in\n"
            "path) IFS= read -r p < \"$d/path\"; printf '%s\\n' \"$p\"; exit 0;;\n"
            "cancel) exit 1;;\n"
            "crash) kill -SEGV $$;;\n"
            "*) exit 5;;\n"
            "esac\n";
        for (const std::string& program : programs) {
            write_test_file(dir + "/" + program, script);
            chmod((dir + "/" + program).c_str(), 0755);
        }
        vars.set("PATH", dir);
        vars.set("FAKE_DIALOG_DIR", dir);
        answer_cancel();
    }
    void answer_path(const std::string& path) {
        write_test_file(dir + "/mode", "path\n");
        write_test_file(dir + "/path", path + "\n");
    }
    void answer_cancel() { write_test_file(dir + "/mode", "cancel\n"); }
    void answer_crash() { write_test_file(dir + "/mode", "crash\n"); }
    void answer_code() { write_test_file(dir + "/mode", "code\n"); }
    // Every recorded call so far.
    std::string log() const { return read_test_file(dir + "/argv"); }
};
