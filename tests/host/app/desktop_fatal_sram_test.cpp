// The fatal exit still writes the battery RAM loaded at start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/app/desktop_main.h"
#include "platform/crash/host_fatal.h"
#include "runtime/system/snes_init.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

// EXPECT_EXIT runs the block in a child process, which loads the ROM (exiting 7 on failure, not
// 1), loads the battery RAM, marks its first and last bytes, then must exit 1 and print "Error:
// boom".
TEST(DesktopFatalSramDeathTest, HostFatalAfterLoadWritesTheBatteryFile) {
    const std::string dir = test_temp_dir("fatal_sram");
    EXPECT_EXIT(
        {
            std::filesystem::current_path(dir);
            snes_runner runner;
            if (!runner.load_file(test_rom_path("lorom", "frame_irq"))) std::exit(7);
            desktop_sram_load();
            snes_sram[0] = 0x42;
            snes_sram[8191] = 0x24;
            host_fatal("boom");
        },
        testing::ExitedWithCode(1), "Error: boom");
    // The parent finds the file under the child's working folder; the marks at bytes 0 and 8191
    // show the battery RAM was written after it changed.
    std::string bytes;
    ASSERT_TRUE(read_file_bytes(dir + "/saves/save.srm", &bytes));
    ASSERT_EQ(bytes.size(), 8192u);
    EXPECT_EQ(uint8_t(bytes[0]), 0x42);
    EXPECT_EQ(uint8_t(bytes[8191]), 0x24);
}
