// A FIFO in place of config.ini never holds up the start: the program is
// killed when it has not ended by the deadline, so a start that waits for a
// writer fails here instead of hanging the run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

bool is_fifo(const std::string& path) {
    struct stat node {};
    return lstat(path.c_str(), &node) == 0 && S_ISFIFO(node.st_mode);
}

TEST(DesktopConfigFifo, StartsWithoutWaitingAndLeavesTheFifo) {
    if (desktop_program_path().empty()) GTEST_SKIP() << "build the mossel3 target first";
    struct fifo_case {
        const char* what;
        bool linked;         // config.ini is a link to the FIFO
        bool given;          // named with --config instead of found beside the program
        int exit_code;
        const char* message;  // on standard error
    };
    const fifo_case cases[] = {
        {"config.ini is a FIFO", false, false, 0, "Warning: Unable to read config file config.ini\n"},
        {"config.ini links to a FIFO", true, false, 0, "Warning: Unable to read config file config.ini\n"},
        {"--config names a FIFO", false, true, 1, "config: cannot read "},
    };
    for (const fifo_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = fs::canonical(test_temp_dir("config_fifo")).string();
        const std::string fifo = folder + (c.linked ? "/pipe" : "/config.ini");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        if (c.linked) fs::create_symlink(fifo, folder + "/config.ini");
        std::vector<std::string> args = {"--no-launcher", test_rom_path("lorom", "frame_irq")};
        if (c.given) args.insert(args.begin(), {"--config", fifo});
        const program_result r = desktop_program_run_in_within(
            folder, args, {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "3"}},
            20000);
        EXPECT_NE(r.term_signal, SIGKILL) << "the start waited on the FIFO";
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(is_fifo(fifo));
        if (c.linked) EXPECT_TRUE(fs::is_symlink(folder + "/config.ini"));
    }
}

}  // namespace
