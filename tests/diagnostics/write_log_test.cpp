// The address write log and the per-function write log.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "diagnostics/crash/crash_handlers.h"
#include "diagnostics/crash/post_mortem.h"
#include "diagnostics/dumps/write_log.h"
#include "platform/env.h"
#include "ppu/ppu.h"
#include "runtime/hooks/write_log_hooks.h"
#include "runtime/recomp/recomp_stack.h"
#include "runtime/system/frame_counter.h"
#include "tests/diagnostics/coverage_test_support.h"
#include "tests/runtime/system/system_test_fixture.h"
#include "tests/support/snes_runner.h"
#include "tests/support/temp_working_folder.h"

namespace {

// Every variable the write logs read. The fixture clears them in both SetUp and TearDown so no
// value carries from one test into the next.
const char* const wlog_variables[] = {"OSTREL_WLOG_ADDR", "OSTREL_WLOG_ADDR_CAP", "OSTREL_WLOG_STATE",
                                      "OSTREL_WLOG_ADDR_HALT", "OSTREL_WLOG", "OSTREL_WLOG_MAXCALLS"};

class write_log_test : public machine_test {
protected:
    std::string dir;
    std::string log;

    void SetUp() override {
        machine_test::SetUp();
        dir = test_temp_dir("wlog");
        log = dir + "/w.log";
        for (const char* name : wlog_variables) platform_setenv(name, nullptr);
        wlog_reset();
    }
    void TearDown() override {
        wlog_reset();
        for (const char* name : wlog_variables) platform_setenv(name, nullptr);
        machine_test::TearDown();
    }
    // OSTREL_WLOG_ADDR takes "start:end:path", and wlog_addr_init must run after it is set to pick
    // it up.
    void address_log(const std::string& range) {
        platform_setenv("OSTREL_WLOG_ADDR", (range + ":" + log).c_str());
        wlog_addr_init();
    }
    std::vector<std::string> lines() { return file_lines(log); }
};

TEST_F(write_log_test, malformed_settings_leave_the_log_or_the_halt_rule_off) {
    // Without the path part the address log stays off.
    platform_setenv("OSTREL_WLOG_ADDR", "0100:01FF");
    wlog_addr_init();
    EXPECT_EQ(wlog_addr_state, 0);
    wlog_reset();
    // The halt rule needs "address:value"; given only an address it is dropped, so the 0xFF write
    // below is logged and the process goes on.
    platform_setenv("OSTREL_WLOG_ADDR_HALT", "1F00");
    address_log("1F00:1F00");
    ASSERT_EQ(wlog_addr_state, 1);
    wlog_addr(0x7E, 0x1F00, 0xFF, 1, nullptr);  // no halt rule: the test goes on
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(write_log_test, the_range_ignores_the_bank_and_widths_show_their_digits) {
    frame_counter = 7;
    address_log("0100:01FF");
    // A width of 1 prints only the low byte, so 0x1234 shows as 34, while width 2 prints four
    // digits. The bank is not checked, so banks 00 and 7F count, but 0200 and 00FF fall outside
    // 0100:01FF, leaving three lines.
    wlog_addr(0x7E, 0x0150, 0x1234, 1, nullptr);
    wlog_addr(0x00, 0x0150, 0xBEEF, 2, "dma");
    wlog_addr(0x7F, 0x01FF, 0x05, 1, nullptr);
    wlog_addr(0x7E, 0x0200, 0x05, 1, nullptr);
    wlog_addr(0x7E, 0x00FF, 0x05, 1, nullptr);
    const auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].rfind("f7      7E:0150=34 w1 ", 0), 0u) << l[0];
    EXPECT_NE(l[1].find("00:0150=BEEF w2 "), std::string::npos) << l[1];
    // The via text is appended only when a name is passed; the null calls end without it.
    EXPECT_EQ(l[1].substr(l[1].size() - 8), " via=dma");
    EXPECT_NE(l[2].find("7F:01FF=05 w1"), std::string::npos);
}

TEST_F(write_log_test, the_work_ram_hook_names_the_bank) {
    address_log("0000:FFFF");
    // Work RAM offsets below 0x10000 are logged as bank 7E and the rest as 7F, so 0x10150 prints
    // 7F:0150.
    wlog_wram_write_hook(0x00150, 0x11, "wmdata");
    wlog_wram_write_hook(0x10150, 0x22, "snes_write");
    const auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_NE(l[0].find("7E:0150=11 w1 "), std::string::npos);
    EXPECT_NE(l[1].find("7F:0150=22 w1 "), std::string::npos);
    EXPECT_NE(l[1].find(" via=snes_write"), std::string::npos);
}

TEST_F(write_log_test, past_the_cap_nothing_is_logged_nor_halted_on) {
    // The cap is read as hex, so 0xA allows 10 lines. The halt rule would otherwise fire on the
    // value 0xFF.
    platform_setenv("OSTREL_WLOG_ADDR_CAP", "0xA");
    platform_setenv("OSTREL_WLOG_ADDR_HALT", "1F00:80");
    address_log("1F00:1F00");
    for (int i = 0; i < 10; i++) wlog_addr(0x7E, 0x1F00, 0x10, 1, nullptr);
    // Had this write not been ignored, the halt rule would have ended the test process.
    wlog_addr(0x7E, 0x1F00, 0xFF, 1, nullptr);  // the 11th: beyond the cap
    EXPECT_EQ(lines().size(), 10u);
}

TEST_F(write_log_test, with_state_reads_the_direct_page_without_touching_the_machine) {
    load_cart(cart_type_lorom, 0x80000, 0);
    // Setting the variable, even to an empty string, turns the state columns on.
    platform_setenv("OSTREL_WLOG_STATE", "");
    address_log("0000:FFFF");
    // Direct page on the PPU ports: bus reads there would move VRAM and OAM
    // addresses, flip latches and read the APU ports.
    ctx->D = 0x2100;
    // open_bus is preset so a bus read, which would change it, can be detected.
    ctx->open_bus = 0x3C;
    const std::vector<uint8_t> ppu_before(reinterpret_cast<uint8_t*>(sys->ppu),
                                          reinterpret_cast<uint8_t*>(sys->ppu) + sizeof(ppu));
    const snes_system sys_before = *sys;
    wlog_addr(0x7E, 0x0010, 0x01, 1, nullptr);
    const std::vector<uint8_t> ppu_after(reinterpret_cast<uint8_t*>(sys->ppu),
                                         reinterpret_cast<uint8_t*>(sys->ppu) + sizeof(ppu));
    EXPECT_TRUE(ppu_before == ppu_after);
    EXPECT_EQ(std::memcmp(&sys_before, sys, sizeof(snes_system)), 0);
    EXPECT_EQ(ctx->open_bus, 0x3C);
    const auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_NE(l[0].find(" D=2100 "), std::string::npos) << l[0];
    // p34 shows three bytes from direct page offset 0x34 and p57 one byte at 0x57. Over the PPU
    // ports they print as zeros instead of being read from the bus.
    EXPECT_NE(l[0].find(" p34=000000 "), std::string::npos) << l[0];
    EXPECT_NE(l[0].find(" p57=00"), std::string::npos) << l[0];

    // Work RAM under the direct page is read as it is.
    ctx->D = 0x0100;
    // With D = 0x0100, offsets 0x34 to 0x36 map to 0x0134 to 0x0136 and print high byte first:
    // 7E1234.
    wram[0x0134] = 0x34;
    wram[0x0135] = 0x12;
    wram[0x0136] = 0x7E;
    wram[0x0157] = 0xAB;
    wlog_addr(0x7E, 0x0010, 0x01, 1, nullptr);
    const std::string second = lines()[1];
    EXPECT_NE(second.find(" p34=7E1234 "), std::string::npos) << second;
    EXPECT_NE(second.find(" p57=AB"), std::string::npos) << second;
}

TEST_F(write_log_test, the_per_function_log_counts_only_captures_with_writes) {
    platform_setenv("OSTREL_WLOG", log.c_str());
    // At most two captures that contain writes are written.
    platform_setenv("OSTREL_WLOG_MAXCALLS", "2");
    ASSERT_TRUE(wlog_func_wanted());
    wlog_func_begin("handler_a");
    wlog_func_end();  // nothing written: not counted
    for (int call = 0; call < 2; call++) {
        ASSERT_TRUE(wlog_func_wanted());
        wlog_func_begin("handler_a");
        EXPECT_EQ(wlog_func_capturing, 1);
        wlog_func_write(0x7E, 0x2000, 0xAB, 1);
        wlog_func_write(0x00, 0x2118, 0x1234, 2);
        wlog_func_end();
    }
    // Two counted captures use up the limit: wanted turns false and a new begin no longer
    // captures.
    EXPECT_FALSE(wlog_func_wanted());
    wlog_func_begin("handler_a");
    EXPECT_EQ(wlog_func_capturing, 0);
    const auto l = lines();
    // Two captures of four lines each: CALL, the two writes, EXIT.
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[0].rfind("# CALL 0 handler_a A=", 0), 0u) << l[0];
    EXPECT_EQ(l[1], "7E:2000=AB w1");
    EXPECT_EQ(l[2], "00:2118=1234 w2");
    EXPECT_EQ(l[3].rfind("# EXIT 0 A=", 0), 0u);
    EXPECT_EQ(l[4].rfind("# CALL 1 ", 0), 0u);
}

// The machine reaches the logs only through the hooks they install: SnesInit
// starts the address log, which then sees the smoke cartridge's store of
// $1234 to $7E:0010, and a generated function's frame starts a per-function
// capture of the writes made while it runs.
TEST_F(write_log_test, the_machine_writes_through_the_installed_hooks_only) {
    const std::string function_log = dir + "/f.log";
    // The same run is made without and with the hooks to show the machine only reaches the logs
    // through them.
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "installed" : "not installed");
        wlog_reset();
        std::remove(log.c_str());
        std::remove(function_log.c_str());
        // The range 0010:0011 covers both bytes of the word store.
        platform_setenv("OSTREL_WLOG_ADDR", ("0010:0011:" + log).c_str());
        platform_setenv("OSTREL_WLOG", function_log.c_str());
        // The hook pointer is cleared before each pass and after it, so an installed hook never
        // reaches the next pass or test.
        machine_write_log = nullptr;
        if (installed) write_log_install_machine_hooks();
        snes_runner runner;
        ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "smoke"))) << runner.error();
        runner.run_frames(1);
        // A name pushed on the recomp stack stands for a generated function's frame, so the write
        // made under it is captured.
        recomp_stack_push("vram_payload_handler_M7");
        snes_write8(&main_cpu_context, 0x7E, 0x2000, 0xAB);
        recomp_stack_pop1();
        machine_write_log = nullptr;
        const std::vector<std::string> address_lines = lines();
        const std::vector<std::string> function_lines = file_lines(function_log);
        if (!installed) {
            EXPECT_TRUE(address_lines.empty());
            EXPECT_TRUE(function_lines.empty());
            continue;
        }
        ASSERT_EQ(address_lines.size(), 2u) << "the interpreter stores the word byte by byte";
        EXPECT_NE(address_lines[0].find(" 7E:0010=34 w1 "), std::string::npos) << address_lines[0];
        EXPECT_NE(address_lines[1].find(" 7E:0011=12 w1 "), std::string::npos) << address_lines[1];
        ASSERT_EQ(function_lines.size(), 3u);
        EXPECT_EQ(function_lines[0].rfind("# CALL 0 vram_payload_handler_M7 ", 0), 0u) << function_lines[0];
        EXPECT_EQ(function_lines[1], "7E:2000=AB w1");
        EXPECT_EQ(function_lines[2].rfind("# EXIT 0 ", 0), 0u) << function_lines[2];
    }
}

// line is a regular expression matched against the child's output, hence the escaped brackets.
struct halt_case {
    const char* what;
    uint16_t address;
    uint16_t value;
    int width;
    const char* line;
};

// The word written at 1EFF puts its high byte 0x90 at 1F00, so the halt rule is checked per byte.
const halt_case halts[] = {
    {"byte", 0x1F00, 0x80, 1, "HALT: write of 80 to g_ram\\[1F00\\]"},
    {"high byte of a word", 0x1EFF, 0x9011, 2, "HALT: write of 90 to g_ram\\[1F00\\]"},
};

using WriteLogDeathTest = write_log_test;

TEST_F(WriteLogDeathTest, a_halt_rule_exits_42_with_an_atexit_report) {
    for (const halt_case& c : halts) {
        temp_working_folder folder("wlog_halt");
        // The child's first two writes are below 0x80 or miss 1F00 and go on. The third must exit
        // with 42 before std::exit(0) is reached.
        EXPECT_EXIT(
            {
                crash_handlers_install();
                platform_setenv("OSTREL_WLOG_ADDR_HALT", "1F00:80");
                address_log("1E00:1FFF");
                wlog_addr(0x7E, 0x1F00, 0x7F, 1, nullptr);  // below the minimum
                wlog_addr(0x7E, 0x1F01, 0xFF, 1, nullptr);  // another byte
                wlog_addr(0x7E, c.address, c.value, c.width, nullptr);
                std::exit(0);
            },
            ::testing::ExitedWithCode(42), c.line);
        // The crash handlers leave a post-mortem report in the working folder; its reason,
        // "atexit", shows that the halt ended through normal process exit.
        const json_value report = parse_json_or_fail(read_test_file(folder.file(post_mortem_report)));
        ASSERT_NE(report.find("reason"), nullptr) << c.what;
        EXPECT_EQ(report.find("reason")->text, "atexit") << c.what;
    }
}

}  // namespace
