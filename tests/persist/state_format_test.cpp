// Save states in memory: exact round trips on the test cartridges, the size
// pass, the game's hooks, and damaged states refused with the machine
// untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "persist/states/state_format.h"
#include "persist/states/state_guard.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/system_serialize.h"
#include "tests/persist/state_machine_fixture.h"

namespace {

// Saves in two passes. The first call, with a null buffer of size zero, returns the length, and
// the second fills a buffer of exactly that size. A zero length or a short second pass yields an
// empty vector, which every caller treats as a failed save.
std::vector<uint8_t> save_state() {
    const uint64_t length = state_save_buffer(nullptr, 0);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (length == 0 || state_save_buffer(bytes.data(), bytes.size()) != length) bytes.clear();
    return bytes;
}

// Where the body ends: the frame-boundary chunk's tag.
size_t body_end_of(const std::vector<uint8_t>& state) {
    // find_end takes the last occurrence of the tag, so earlier bytes of the same value inside the
    // body are not mistaken for it. When the tag is absent the result is state.size().
    const char tag[4] = {'R', 'E', 'S', 'M'};
    return size_t(std::find_end(state.begin(), state.end(), tag, tag + 4) - state.begin());
}

// Loads the whole vector as one state and returns whether the load succeeded.
bool load_state(const std::vector<uint8_t>& bytes) {
    // An empty vector may give a null data(), so the address of this static byte is passed
    // instead. With a length of zero the load still sees no bytes, so the "empty" case tests the
    // length check rather than a null pointer.
    static const uint8_t none = 0;
    return state_load_buffer(bytes.empty() ? &none : bytes.data(), bytes.size());
}

// Installs a copy of the running game's record with some hooks changed.
struct game_info_override {
    // The old pointer is captured before the constructor body installs the copy, and the
    // destructor puts it back. Hooks changed on info therefore last only for this object's scope,
    // and nested overrides must end in reverse order.
    const game_info* saved = active_game_info;
    // A full copy, so every hook a test does not change keeps the running game's behaviour.
    game_info info = *active_game_info;
    game_info_override() { active_game_info = &info; }
    ~game_info_override() { active_game_info = saved; }
};

struct harness_case {
    state_cartridge cartridge;
    int save_frame;  // 0: at boot, before the first frame
};

// gtest finds this by argument-dependent lookup and uses it to print a failing case readably.
void PrintTo(const harness_case& c, std::ostream* out) {
    *out << c.cartridge.kind << "/" << c.cartridge.name << " saved at frame " << c.save_frame;
}

// Builds the test-name suffix, for example lorom_frame_irq_frame45. gtest accepts only letters,
// digits and underscores here, so cartridge kinds and names must keep to those.
std::string harness_name(const testing::TestParamInfo<harness_case>& info) {
    return std::string(info.param.cartridge.kind) + "_" + info.param.cartridge.name + "_frame" +
           std::to_string(info.param.save_frame);
}

// Every cartridge is paired with save frames 0, 1 and 45, so the four cartridges give twelve
// cases.
std::vector<harness_case> harness_cases() {
    std::vector<harness_case> out;
    for (const state_cartridge& c : state_cartridges)
        for (int frame : {0, 1, 45}) out.push_back({c, frame});
    return out;
}

class StateRoundTrip : public testing::TestWithParam<harness_case> {};

TEST_P(StateRoundTrip, LoadReplaysTheSameFramesAndSavesTheSameBytes) {
    constexpr int replay_frames = 40;
    state_machine m;
    ASSERT_TRUE(m.load(GetParam().cartridge)) << m.runner.error();
    // The same input is held for every frame before the save and during both replays, so the load
    // is the only difference between the two runs.
    m.runner.run_frames(GetParam().save_frame, 0x0080);
    const std::vector<uint8_t> saved = save_state();
    ASSERT_FALSE(saved.empty());
    // Recorded straight after the save, so these hashes continue from exactly the machine the
    // state holds.
    const std::vector<uint64_t> original = m.hashes(replay_frames, 0x0080);

    // A successful load must raise the counter by exactly one. The damage tests rely on the
    // counter staying put on refusal.
    const uint64_t loads = state_load_count();
    ASSERT_TRUE(load_state(saved));
    EXPECT_EQ(state_load_count(), loads + 1);
    // Saving right after the load must give the same bytes, so the load restored everything the
    // save writes.
    EXPECT_EQ(save_state(), saved) << "save -> load -> save is not byte-identical";
    const std::vector<uint64_t> replay = m.hashes(replay_frames, 0x0080);
    // Stops at the first diverging frame and reports it counted from 1.
    for (int i = 0; i < replay_frames; i++) ASSERT_EQ(replay[i], original[i]) << "frame " << i + 1 << " after the load";
}

INSTANTIATE_TEST_SUITE_P(Cartridges, StateRoundTrip, testing::ValuesIn(harness_cases()), harness_name);

class StateFormat : public testing::Test {
protected:
    state_machine m;
    std::vector<uint8_t> state;

    void SetUp() override {
        // One fixed cartridge, run 10 frames and saved once. Every test in this fixture reads or
        // damages this buffer.
        ASSERT_TRUE(m.load({"lorom", "frame_irq", false})) << m.runner.error();
        m.runner.run_frames(10);
        state = save_state();
        ASSERT_FALSE(state.empty());
    }

    // The machine as a save sees it, and the load counter.
    std::vector<uint8_t> machine_now() { return save_state(); }
};

TEST_F(StateFormat, HeaderIsMagicAndVersionTen) {
    // The header is eight bytes: the magic, a version byte of 10 and three zero bytes. The
    // version-5 and version-11 damage cases and the extra-data version check rely on this layout.
    ASSERT_GE(state.size(), 8u);
    EXPECT_EQ(std::memcmp(state.data(), "SLTR", 4), 0);
    EXPECT_EQ(state[4], 10);
    EXPECT_EQ(state[5] | state[6] | state[7], 0);
}

// The size pass must report exactly what a real save writes. A buffer one byte short must give 0,
// not a partial length.
TEST_F(StateFormat, SizePassIsExactAndOneByteLessFails) {
    const uint64_t measured = state_save_buffer(nullptr, 0);
    EXPECT_EQ(measured, state.size());
    std::vector<uint8_t> small(state.size() - 1);
    EXPECT_EQ(state_save_buffer(small.data(), small.size()), 0u);
}

// The rewind ring's save: the same bytes, at every misalignment of the
// buffer, with the same failure one byte short.
TEST_F(StateFormat, ColdSaveWritesTheSameState) {
    // misalign takes 0, 5, 10 and 15. The 0xA5 fill makes any byte the cold save skipped show up
    // in the comparison.
    for (size_t misalign = 0; misalign < 16; misalign += 5) {
        std::vector<uint8_t> buffer(state.size() + misalign, 0xA5);
        // Exactly state.size() bytes of room are given, with no slack past the end.
        EXPECT_EQ(state_save_buffer_cold(buffer.data() + misalign, state.size()), state.size()) << misalign;
        EXPECT_TRUE(std::equal(state.begin(), state.end(), buffer.begin() + long(misalign))) << misalign;
    }
    std::vector<uint8_t> small(state.size() - 1);
    EXPECT_EQ(state_save_buffer_cold(small.data(), small.size()), 0u);
}

// One refused input, with a name printed beside each failure it causes.
struct damage_case {
    std::string name;
    std::vector<uint8_t> bytes;
};

TEST_F(StateFormat, DamagedStatesAreRefusedAndTheMachineIsUntouched) {
    const size_t total = state.size();
    const size_t body_end = body_end_of(state);
    // Past the body's end come an 8-byte chunk head and an 18568-byte record. latch_at is
    // therefore where the next chunk's head starts.
    const size_t latch_at = body_end + 8 + 18568;
    // Keeps the length bytes read on the next line inside the buffer.
    ASSERT_LT(latch_at + 8, total);
    // The latch chunk's length is read little-endian from bytes 4 and 5 of its head. For example,
    // bytes 0x20 0x01 give 288, so the raster chunk starts 8 + 288 bytes past latch_at.
    const size_t raster_at = latch_at + 8 + (state[latch_at + 4] | state[latch_at + 5] << 8);
    ASSERT_LT(raster_at + 8, total);
    // cut keeps the first length bytes, and with copies the state with one byte replaced.
    auto cut = [&](size_t length) { return std::vector<uint8_t>(state.begin(), state.begin() + long(length)); };
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = state;
        b[at] = value;
        return b;
    };
    // Fixed damage cases, each of which must be refused. They cover headers too short, a bad
    // magic, versions on either side of 10, a trailing byte, and single flips in tags, a record
    // magic and three chunk lengths.
    std::vector<damage_case> cases = {
        {"empty", {}},
        {"7 bytes", cut(7)},
        {"header only", cut(8)},
        {"wrong magic", with(0, 'X')},
        {"version 5", with(4, 5)},
        {"version 11", with(4, 11)},
        {"trailing byte", [&] { auto b = state; b.push_back(0); return b; }()},
        {"flipped PPU tag", with(8 + 24 + 99255 + 222, 'Q')},
        {"flipped chunk tag", with(body_end, uint8_t(state[body_end] ^ 0x40))},
        {"flipped record magic", with(body_end + 8, uint8_t(state[body_end + 8] ^ 1))},
        {"flipped chunk length", with(body_end + 4, uint8_t(state[body_end + 4] ^ 1))},
        {"flipped latch chunk length", with(latch_at + 4, uint8_t(state[latch_at + 4] ^ 1))},
        {"flipped raster chunk length", with(raster_at + 4, uint8_t(state[raster_at + 4] ^ 1))},
    };
    // Section boundaries of the body, the chunk head and the end.
    const size_t tail_sections = 96 + 131072 + 4 + 7 + 58 + 1;
    // Offsets where a section of the body or a chunk head ends, each summed from the previous one.
    // A cut one byte before, at and after each checks that every section's length is enforced. The
    // later offsets count back from body_end through the tail sections.
    const size_t boundaries[] = {8,
                                 8 + 24,
                                 8 + 24 + 99255,
                                 8 + 24 + 99255 + 222,
                                 8 + 24 + 99255 + 222 + 66664,
                                 body_end - tail_sections,
                                 body_end - tail_sections + 96,
                                 body_end - 1 - 58 - 7 - 4,
                                 body_end - 1 - 58 - 7,
                                 body_end - 1 - 58,
                                 body_end - 1,
                                 body_end,
                                 body_end + 8,
                                 latch_at,
                                 latch_at + 8,
                                 raster_at,
                                 raster_at + 8,
                                 total};
    for (size_t b : boundaries)
        for (long delta : {-1L, 0L, 1L}) {
            // For b = 8 this gives 7, 8 and 9. For b = total, only total - 1 survives the filter
            // below.
            const size_t length = size_t(long(b) + delta);
            // The whole state, and the body followed by none, one or two of
            // its chunks all load.
            if (length >= total || length == body_end || length == latch_at || length == raster_at) continue;
            cases.push_back({"cut at " + std::to_string(length), cut(length)});
        }

    // A snapshot of the machine's bytes, hash and load count, taken before any refused load.
    const std::vector<uint8_t> before = machine_now();
    const uint64_t hash = m.runner.machine_hash();
    const uint64_t loads = state_load_count();
    for (const damage_case& c : cases) {
        // Each refusal must leave both the counter and the machine hash unchanged, checked after
        // every single case.
        EXPECT_FALSE(load_state(c.bytes)) << c.name;
        EXPECT_EQ(state_load_count(), loads) << c.name;
        EXPECT_EQ(m.runner.machine_hash(), hash) << c.name;
    }
    EXPECT_EQ(machine_now(), before);

    // The guard's two cases: a wrapped state where none is expected, and an
    // unwrapped one where the game names an id.
    std::vector<uint8_t> wrapped(rsguard_header_size + state.size() + 4);
    std::memcpy(wrapped.data() + rsguard_header_size, state.data(), state.size());
    ASSERT_EQ(rsguard_wrap(wrapped.data(), wrapped.size(), state.size(), "game"), wrapped.size());
    // The running game names no guard id, so the wrapped form is refused.
    EXPECT_FALSE(load_state(wrapped));
    {
        game_info_override g;
        // With the game naming "game", the plain state is refused and only the wrapped one loads.
        g.info.guard_id = [] { return "game"; };
        EXPECT_FALSE(load_state(state));
        EXPECT_TRUE(load_state(wrapped)) << "the same state wrapped for this game loads";
    }
    // Of every load tried in this test, only the wrapped one under the override counted.
    EXPECT_EQ(state_load_count(), loads + 1);
}

TEST_F(StateFormat, StateWithoutTheFrameChunkStillLoads) {
    // Truncating at the last tag leaves just the header and the body.
    const size_t body_end = body_end_of(state);
    EXPECT_TRUE(load_state(std::vector<uint8_t>(state.begin(), state.begin() + long(body_end))));
}

TEST_F(StateFormat, GuardedGameWrapsItsStates) {
    game_info_override g;
    g.info.guard_id = [] { return "mossel-guard"; };
    // With a guard id set, the size pass already includes the wrapper. The result is the plain
    // state plus rsguard_overhead, opening with the guard's 8-byte magic.
    const std::vector<uint8_t> wrapped = save_state();
    ASSERT_EQ(wrapped.size(), state.size() + rsguard_overhead);
    EXPECT_EQ(std::memcmp(wrapped.data(), "RSGUARD\x01", 8), 0);
    EXPECT_TRUE(load_state(wrapped));
    // One character past the 31 the guard allows, so the size pass returns 0. Loading the state
    // wrapped under the earlier id is refused.
    g.info.guard_id = [] { return "0123456789abcdef0123456789abcdef"; };  // 32 characters
    EXPECT_EQ(state_save_buffer(nullptr, 0), 0u);
    EXPECT_FALSE(load_state(wrapped));
}

TEST_F(StateFormat, GameVetoesAndMinimumVersionRefuse) {
    const uint64_t loads = state_load_count();
    {
        game_info_override g;
        // This veto blocks the save at its size pass and also refuses the load.
        g.info.state_io_allowed = [] { return false; };
        EXPECT_EQ(state_save_buffer(nullptr, 0), 0u);
        EXPECT_FALSE(load_state(state));
    }
    {
        game_info_override g;
        // This hook is shown the state's bytes and refuses them, even though the state itself is
        // well formed.
        g.info.state_blob_allowed = [](const uint8_t*, uint64_t) { return false; };
        EXPECT_FALSE(load_state(state));
    }
    {
        game_info_override g;
        // The state carries version 10, below this minimum of 11, so it is refused.
        g.info.min_state_version = 11;
        EXPECT_FALSE(load_state(state));
    }
    // None of the three refused loads may raise the counter.
    EXPECT_EQ(state_load_count(), loads);
}

// The load_extra hook below is a lambda without captures. What it reads is left in these
// namespace-scope variables for the test to check.
std::vector<uint8_t> extra_seen;
uint32_t extra_version = 0;

TEST_F(StateFormat, GameExtraDataFollowsTheChunkAndGoesBackToTheGame) {
    game_info_override g;
    // Appends 3 bytes after the chunks, so the state grows by exactly 3.
    g.info.save_extra = [](state_stream* s) {
        uint8_t extra[3] = {1, 2, 3};
        state_transfer(s, extra, sizeof extra);
    };
    // The version handed over is the one in the header, 10 here.
    g.info.load_extra = [](state_stream* s, uint32_t version) {
        extra_seen.assign(3, 0);
        state_transfer(s, extra_seen.data(), 3);
        extra_version = version;
    };
    const std::vector<uint8_t> with_extra = save_state();
    ASSERT_EQ(with_extra.size(), state.size() + 3);
    EXPECT_TRUE(load_state(with_extra));
    EXPECT_EQ(extra_seen, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(extra_version, 10u);
    // A state without extra data loads and the game is not asked.
    extra_seen.clear();
    EXPECT_TRUE(load_state(state));
    EXPECT_TRUE(extra_seen.empty());
}

}  // namespace
