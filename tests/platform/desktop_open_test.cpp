// The desktop opener hands its target to xdg-open as one argument and tells
// "no opener installed" apart from a start that failed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/desktop/desktop_open.h"
#include "tests/support/test_paths.h"

namespace {

// Swaps PATH for the given folders while in scope and puts the kept value back on destruction; a
// PATH that was unset comes back set but empty.
struct private_path {
    std::string kept;
    explicit private_path(const std::string& folder) {
        const char* old = std::getenv("PATH");
        kept = old ? old : "";
        setenv("PATH", folder.c_str(), 1);
    }
    ~private_path() { setenv("PATH", kept.c_str(), 1); }
};

// Polls up to 500 times, 10 ms apart (about five seconds), and returns the text once it holds a
// full line, else an empty string.
std::string wait_for_file(const std::string& path) {
    for (int i = 0; i < 500; i++) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find('\n') != std::string::npos) return text.str();
        usleep(10000);
    }
    return "";
}

TEST(DesktopOpen, TheTargetReachesTheOpenerAsOneArgument) {
    const std::string folder = test_temp_dir("desktop_open");
    const std::string log = folder + "/args.txt";
    const std::string opener = folder + "/xdg-open";
    // The script writes its argument count and first argument, so a target that a shell split or
    // ran would not come back as "1|" followed by the target unchanged.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" << log << "'\n";
    chmod(opener.c_str(), 0755);
    // The space, semicolon, $(...) and backticks would each be acted on by a shell.
    const std::string target = "https://example.invalid/a b;$(id)&x=`y`";
    std::string error;
    bool opened = false;
    {
        // The test folder comes first on PATH, so its xdg-open is the one found.
        private_path path(folder + ":/bin:/usr/bin");
        opened = platform_open_in_desktop(target.c_str(), &error);
    }
    EXPECT_TRUE(opened) << error;
    EXPECT_EQ(wait_for_file(log), "1|" + target + "\n");
}

TEST(DesktopOpen, WithoutAnOpenerInstalledTheErrorIsEmpty) {
    const std::string folder = test_temp_dir("desktop_open_none");
    std::string error;
    bool opened = true;
    {
        // Only an empty folder is on PATH, so no opener can be found.
        private_path path(folder);
        opened = platform_open_in_desktop("file:///tmp", &error);
    }
    EXPECT_FALSE(opened);
    // An empty error marks a missing opener, as opposed to a start that failed.
    EXPECT_EQ(error, "") << "so the caller shows its own text";
    EXPECT_FALSE(platform_open_in_desktop("", &error));
    EXPECT_FALSE(platform_open_in_desktop(nullptr, &error));
}

}  // namespace
