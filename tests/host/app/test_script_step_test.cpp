// Test scripts: button lists, press timing, waits, pokes, work-RAM waits and
// their timeout, forcepokes, resets and malformed lines.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/app/test_script.h"
#include "runtime/system/snes_system.h"

namespace {

// These are counters that the fakes below update and that the tests read; SetUp clears them.
int resets = 0;
std::vector<int> state_calls;
int after_loads = 0;
uint32_t fake_frame = 0;

void fake_reset() { resets += 1; }
int fake_state_io(int save, int slot) {
    // Each call is encoded as save * 100 + slot, so savestate 3 is recorded as 103 and a load is
    // recorded as 0 * 100 + slot.
    state_calls.push_back(save * 100 + slot);
    return 1;
}
void fake_after_load() { after_loads += 1; }
void fake_toggle() {}
int fake_is_new() { return 0; }
int fake_dump(const char*) { return 1; }
// run sets this value to i + 1 before each step, so the script sees frame numbers 1, 2, 3 and so
// on.
uint32_t fake_frame_number() { return fake_frame; }

// The values are aggregate-initialised by position, so their order has to match the member order
// of script_hooks.
const script_hooks fakes = {fake_reset, fake_state_io, fake_after_load, fake_toggle,
                            fake_is_new, fake_dump,    fake_frame_number};

class TestScript : public ::testing::Test {
protected:
    void SetUp() override {
        script_set_hooks(&fakes);
        resets = 0;
        after_loads = 0;
        state_calls.clear();
        std::memset(wram, 0, snes_wram_size);
    }
    void TearDown() override {
        script_clear();
        script_set_hooks(nullptr);
    }
    // This returns the button bits produced by each step, and stops early once the script has
    // ended.
    std::vector<uint32_t> run(int frames) {
        std::vector<uint32_t> out;
        for (int i = 0; i < frames && !script_ended(); i++) {
            fake_frame = uint32_t(i + 1);
            out.push_back(script_step());
        }
        return out;
    }
};

TEST_F(TestScript, button_lists_and_player_prefixes) {
    struct {
        const char* text;
        uint32_t bits;
    } cases[] = {{"a", 256},          {"start", 8},          {"up+right", 16 | 128},  {"b,y|select", 7},
                 {"p2:a", 256u << 12}, {"p1:l+p2:r", 1024 | (2048u << 12)}, {"nonsense", 0}};
    // Player two's bits are player one's bits shifted up by 12. The separators +, comma and | all
    // combine buttons, and an unknown name gives 0.
    for (const auto& c : cases) EXPECT_EQ(script_buttons(c.text), c.bits) << c.text;
}

TEST_F(TestScript, press_holds_for_its_frames_after_the_waits_then_releases) {
    script_parse_text("wait 2\npress a 3   # comment\npress p2:b\n");
    EXPECT_EQ(script.players, 3u);
    const std::vector<uint32_t> frames = run(9);
    // wait 2 gives frames 1 and 2 as 0. press a 3 holds 256 on frames 3 to 5, and frame 6 releases
    // it. press p2:b, with no count, holds 1 << 12 for only frame 7.
    const std::vector<uint32_t> expected = {0, 0, 256, 256, 256, 0, 1u << 12, 0, 0};
    EXPECT_EQ(frames, expected);
}

TEST_F(TestScript, poke_and_pokefor_write_work_ram) {
    script_parse_text("poke 7E10 ABCD\npokefor 1FFFF 11 2\n");
    run(2);
    // The hex value is written high byte first: AB goes to 7E10 and CD goes to 7E11.
    EXPECT_EQ(wram[0x7E10], 0xAB);
    EXPECT_EQ(wram[0x7E11], 0xCD);
    wram[0x1FFFF] = 0;
    // pokefor writes its byte again on later steps, which undoes the clearing done above.
    run(2);
    EXPECT_EQ(wram[0x1FFFF], 0x11);
}

TEST_F(TestScript, malformed_pokes_and_untils_are_skipped) {
    script_parse_text("poke 1FFFF 1122\npoke 10 123\npoke zz 12\nuntil 10 >= 3\nuntil 10\nquit\n");
    // All five bad lines are dropped while parsing, so only quit is left, and it ends the script
    // without a timeout.
    ASSERT_EQ(script.entries.size(), 1u);
    run(1);
    EXPECT_TRUE(script_ended());
    EXPECT_FALSE(script_timed_out());
}

TEST_F(TestScript, until_waits_for_the_value_then_goes_on_in_the_same_frame) {
    script_parse_text("until16 100 == BEEF 50\npress x\n");
    EXPECT_EQ(run(3), (std::vector<uint32_t>{0, 0, 0}));
    // until16 reads low byte first, so EF at 100 and BE at 101 make BEEF. The match lets press x
    // return 512 within that same step.
    wram[0x100] = 0xEF;
    wram[0x101] = 0xBE;
    EXPECT_EQ(script_step(), 512u);
    EXPECT_FALSE(script_ended());
}

TEST_F(TestScript, until_times_out_and_marks_the_script_failed) {
    script_parse_text("until 20 != 0 5\npress a\n");
    // Work RAM stays 0, so the wait runs out after 5 frames and run stops early at the end of the
    // script.
    run(20);
    EXPECT_TRUE(script_ended());
    EXPECT_TRUE(script_timed_out());
}

TEST_F(TestScript, forcepoke_holds_its_bytes_every_frame) {
    script_parse_text("forcepoke 40 7F\n");
    run(2);
    wram[0x40] = 0;
    // The forced byte is written again whenever forcepokes are applied, not only when its line is
    // stepped.
    script_apply_forcepokes();
    EXPECT_EQ(wram[0x40], 0x7F);
}

TEST_F(TestScript, reset_and_states_reach_their_hooks) {
    script_parse_text("reset\nsavestate 3\nloadstate 17\n");
    run(8);
    EXPECT_EQ(resets, 1);
    // The test expects loadstate 17 to reach the hook as save 0, slot 1.
    EXPECT_EQ(state_calls, (std::vector<int>{103, 1}));
    EXPECT_EQ(after_loads, 1);
}

TEST_F(TestScript, bad_turbo_line_fails_the_script) {
    script_parse_text("turbo maybe\npress a\n");
    // The bad turbo argument fails the script while it is being parsed, before any step runs.
    EXPECT_TRUE(script_ended());
    EXPECT_TRUE(script_timed_out());
}

TEST_F(TestScript, missing_file_is_reported) {
    EXPECT_EQ(script_load("/nonexistent/dir/script.txt"), 0);
    // After a failed load, stepping yields no buttons.
    EXPECT_EQ(script_step(), 0u);
}

}  // namespace
