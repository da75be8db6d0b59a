// A program built with the supported dump's digests, given another file on
// the command line: the mods commit refuses it, and that ends the start
// through the fatal path (the message box, then "Error: ..." on standard
// error) without first promising to continue anyway. The start runs in a
// forked child, with this game's descriptor made with a digest no test ROM
// has, as a build with the digest settings makes it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "host/app/desktop_main.h"
#include "platform/env.h"
#include "src/gen/game_program.h"
#include "tests/support/child_deadline.h"
#include "tests/support/test_paths.h"

namespace {

TEST(DesktopDigestBuild, AnotherFileIsRefusedThroughTheFatalBoxWithoutContinuingAnyway) {
    const std::string dir = test_temp_dir("desktop_digest_build");
    const std::string rom = test_rom_path("lorom", "frame_irq");
    const std::string err_path = dir + "/stderr.txt";
    write_test_file(dir + "/t.ini", "[Sound]\nEnableAudio = 0\n");
    std::fflush(stderr);
    // host_fatal leaves by exit(), so the child answers only when the start
    // returns instead.
    const std::string answer = answer_of_child_within_deadline([&] {
        const int file = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (chdir(dir.c_str()) != 0 || file < 0 || dup2(file, 2) < 0) return std::string("no setup");
        platform_setenv("SDL_VIDEODRIVER", "dummy");
        platform_setenv("SDL_AUDIODRIVER", "dummy");
        static const game_descriptor built_with_digests = mossel3_descriptor_make(
            "5f2d6c1a9e0b7a4c3d8e6f1b2a9c0d7e4f3a5b6c8d9e0f1a2b3c4d5e6f7a8b9c", "1a2b3c4d");
        std::string args[] = {"mossel3", "--config", "t.ini", "--no-launcher", rom};
        char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), nullptr};
        return "returned " + std::to_string(ostrel_desktop_main(&built_with_digests, 5, argv));
    });
    std::string err;
    read_file_bytes(err_path, &err);
    EXPECT_EQ(answer, "") << "the start must end through host_fatal\n" << err;
    EXPECT_NE(err.find("[Launcher] ROM not recognized: '" + rom + "'"), std::string::npos) << err;
    EXPECT_EQ(err.find("continuing anyway"), std::string::npos) << err;
    EXPECT_NE(err.find("Error: mods: plan rejected: The selected ROM does not match this mod catalog target.\n"),
              std::string::npos)
        << err;
}

}  // namespace
