// A program built with the supported dump's digests. Each start runs in a
// forked child, with this game's descriptor made with a digest no test ROM
// has, as a build with the digest settings makes it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/app/desktop_main.h"
#include "platform/env.h"
#include "src/gen/game_program.h"
#include "tests/support/child_deadline.h"
#include "tests/support/test_paths.h"

namespace {

// Starts the program in dir with the arguments after the program name, its
// standard error going to dir/stderr.txt. "returned <code>" when the start
// returns; "" when it ends through host_fatal (which leaves by exit()).
std::string start_built_with_digests(const std::string& dir, std::vector<std::string> args) {
    const std::string err_path = dir + "/stderr.txt";
    write_test_file(dir + "/t.ini", "[Sound]\nEnableAudio = 0\n");
    std::fflush(stderr);
    return answer_of_child_within_deadline([&] {
        const int file = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (chdir(dir.c_str()) != 0 || file < 0 || dup2(file, 2) < 0) return std::string("no setup");
        platform_setenv("SDL_VIDEODRIVER", "dummy");
        platform_setenv("SDL_AUDIODRIVER", "dummy");
        // No file dialog program can be found: a dialog the start opens is cancelled.
        platform_setenv("PATH", dir.c_str());
        static const game_descriptor built_with_digests = mossel3_descriptor_make(
            "5f2d6c1a9e0b7a4c3d8e6f1b2a9c0d7e4f3a5b6c8d9e0f1a2b3c4d5e6f7a8b9c", "1a2b3c4d");
        args.insert(args.begin(), {"mossel3", "--config", "t.ini"});
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int code = ostrel_desktop_main(&built_with_digests, int(args.size()), argv.data());
        std::fflush(nullptr);  // as leaving main does: the start buffers its output
        return "returned " + std::to_string(code);
    });
}

// Another file on the command line: the mods commit refuses it, and that
// ends the start through the fatal path (the message box, then "Error: ..."
// on standard error) without first promising to continue anyway.
TEST(DesktopDigestBuild, AnotherFileIsRefusedThroughTheFatalBoxWithoutContinuingAnyway) {
    const std::string dir = test_temp_dir("desktop_digest_build");
    const std::string rom = test_rom_path("lorom", "frame_irq");
    const std::string answer = start_built_with_digests(dir, {"--no-launcher", rom});
    const std::string err = read_test_file(dir + "/stderr.txt");
    EXPECT_EQ(answer, "") << "the start must end through host_fatal\n" << err;
    EXPECT_NE(err.find("[Launcher] ROM not recognized: '" + rom + "'"), std::string::npos) << err;
    EXPECT_EQ(err.find("continuing anyway"), std::string::npos) << err;
    EXPECT_NE(err.find("Error: mods: plan rejected: The selected ROM does not match this mod catalog target.\n"),
              std::string::npos)
        << err;
}

// No ROM given, no launcher, and rom.cfg naming a FIFO: the FIFO is no ROM,
// so the start goes on to the dialog at once (none opens here, so it ends)
// instead of waiting on the FIFO for a writer for good.
TEST(DesktopDigestBuild, RememberedFifoIsRefusedAtOnce) {
    const std::string dir = test_temp_dir("desktop_digest_fifo");
    const std::string fifo = dir + "/fifo.sfc";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    write_test_file(dir + "/rom.cfg", fifo + "\n");
    const std::string answer = start_built_with_digests(dir, {"--no-launcher"});
    const std::string err = read_test_file(dir + "/stderr.txt");
    EXPECT_EQ(answer, "returned 1") << err;
    EXPECT_NE(err.find("[Launcher] ROM unreadable: '" + fifo + "'"), std::string::npos) << err;
    EXPECT_NE(err.find("[Launcher] No ROM selected - exiting.\n"), std::string::npos) << err;
    struct stat info {};
    EXPECT_TRUE(stat(fifo.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) << "the FIFO stays as it was";
}

}  // namespace
