// A ROM that cannot be loaded is refused with its path and a plain reason.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "host/rom/rom_load.h"
#include "tests/support/child_deadline.h"
#include "tests/support/file_fifo_swap.h"
#include "tests/support/test_paths.h"

namespace {

// reason is a fragment searched for in the returned text. needs_unprivileged marks the case that
// permission bits cannot make fail for root.
struct load_case {
    const char* what;
    std::string path;
    const char* reason;  // a piece of the expected reason
    bool needs_unprivileged;
};

}  // namespace

TEST(RomLoad, each_refusal_names_its_reason) {
    const std::string dir = test_temp_dir("rom_load");
    write_test_file(dir + "/empty.sfc", "");
    write_test_file(dir + "/short.sfc", std::string(1000, 'x'));
    write_test_file(dir + "/locked.sfc", std::string(65536, 'x'));
    // Mode 0 removes every permission, so opening it fails only for a process without root's
    // override.
    chmod((dir + "/locked.sfc").c_str(), 0);
    std::filesystem::create_directory(dir + "/folder.sfc");
    // Missing, below-a-file and unreadable paths expect the system's error text. The other cases
    // expect the loader's own wording, and the too-short case also reports the byte count.
    const load_case cases[] = {
        {"missing", dir + "/no_such.sfc", "No such file or directory", false},
        {"a folder", dir + "/folder.sfc", "it is a folder", false},
        {"empty", dir + "/empty.sfc", "the file is empty", false},
        {"too short", dir + "/short.sfc", "too short to be a ROM (1000 bytes", false},
        {"below a file", dir + "/short.sfc/inside.sfc", "Not a directory", false},
        {"unreadable", dir + "/locked.sfc", "Permission denied", true},
        {"no path", "", "no file was named", false},
    };
    for (const load_case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_unprivileged && geteuid() == 0) {
            std::printf("[ SKIPPED  ] %s: running as root, which reads any file\n", c.what);
            continue;
        }
        // bytes starts non-empty, so the emptiness check below proves every refusal clears it.
        std::vector<uint8_t> bytes = {1, 2, 3};
        std::string reason;
        EXPECT_FALSE(rom_load_file(c.path.c_str(), &bytes, &reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_TRUE(bytes.empty());
        // Every refusal is reported with the path quoted after a fixed prefix, whatever the
        // reason.
        const std::string text = rom_load_error_text(c.path.c_str(), reason);
        EXPECT_EQ(text.rfind("unable to load rom '" + c.path + "': ", 0), 0u) << text;
    }
}

TEST(RomLoad, a_rom_sized_file_loads_whole) {
    const std::string path = test_temp_dir("rom_load") + "/fine.sfc";
    // 32,768 bytes is long enough to load, where 1,000 bytes was refused as too short.
    std::string image(32768, '\0');
    for (size_t i = 0; i < image.size(); i++) image[i] = char(i * 7);
    write_test_file(path, image);
    std::vector<uint8_t> bytes;
    std::string reason;
    ASSERT_TRUE(rom_load_file(path.c_str(), &bytes, &reason)) << reason;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), image);
}

// The file is opened once, as it is: a FIFO that takes the ROM's place at
// any moment is refused, never waited on.
TEST(RomLoad, AFifoSwappedInForTheRomIsRefusedNotWaitedOn) {
    const std::string dir = test_temp_dir("rom_load_swap");
    // Runs in a child under a deadline because opening a FIFO that has no writer can block. The
    // child reports a single string back.
    const std::string answer = answer_of_child_within_deadline([&] {
        file_fifo_swap swap(dir, "game.sfc", std::string(32768, 'r'));
        int loaded = 0, refused = 0;
        std::string odd;
        // For 1.5 seconds, each load must either return all 32,768 bytes or be refused as not a
        // regular file. Any other reason is kept in odd and fails the test, and both outcomes must
        // be seen at least once.
        repeat_for(std::chrono::milliseconds(1500), [&] {
            std::vector<uint8_t> bytes;
            std::string reason;
            if (rom_load_file(swap.path().c_str(), &bytes, &reason)) loaded += bytes.size() == 32768;
            else if (reason == "it is not a regular file") refused++;
            else odd = reason;
        });
        return odd.empty() && loaded > 0 && refused > 0 ? std::string("both seen") : "odd: " + odd;
    });
    EXPECT_EQ(answer, "both seen");
}
