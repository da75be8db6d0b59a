// A program built with the supported dump's digests, given another file on
// the command line: the mods commit refuses it, and that ends the start
// through the fatal path (the message box, then "Error: ..." on standard
// error) without first promising to continue anyway. The start runs in a
// forked child, with this game's descriptor made with a digest no test ROM
// has, as a build with the digest settings makes it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "host/app/desktop_main.h"
#include "platform/env.h"
#include "src/gen/game_program.h"
#include "tests/support/test_paths.h"

namespace {

struct child_run {
    int exit_code = -1;
    bool hung = false;
    std::string err;
};

// The start in a child whose working folder is dir and whose standard error
// goes to a file there.
child_run start_in_child(const std::string& dir, const std::string& rom) {
    const std::string err_path = dir + "/stderr.txt";
    const std::string config = dir + "/t.ini";
    write_test_file(config, "[Sound]\nEnableAudio = 0\n");
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(90);
        const int file = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0 || dup2(file, 2) < 0) _exit(91);
        platform_setenv("SDL_VIDEODRIVER", "dummy");
        platform_setenv("SDL_AUDIODRIVER", "dummy");
        static const game_descriptor built_with_digests = mossel3_descriptor_make(
            "5f2d6c1a9e0b7a4c3d8e6f1b2a9c0d7e4f3a5b6c8d9e0f1a2b3c4d5e6f7a8b9c", "1a2b3c4d");
        std::string args[] = {"mossel3", "--config", config, "--no-launcher", rom};
        char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), nullptr};
        _exit(ostrel_desktop_main(&built_with_digests, 5, argv));
    }
    child_run run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            run.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    read_file_bytes(err_path, &run.err);
    return run;
}

TEST(DesktopDigestBuild, AnotherFileIsRefusedThroughTheFatalBoxWithoutContinuingAnyway) {
    const std::string dir = test_temp_dir("desktop_digest_build");
    const std::string rom = test_rom_path("lorom", "frame_irq");
    const child_run run = start_in_child(dir, rom);
    ASSERT_FALSE(run.hung) << run.err;
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find("[Launcher] ROM not recognized: '" + rom + "'"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("continuing anyway"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Error: mods: plan rejected: The selected ROM does not match this mod catalog target.\n"),
              std::string::npos)
        << run.err;
}

}  // namespace
