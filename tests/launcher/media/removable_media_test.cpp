// Memory cards, the blank card image and the cartridge slots.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/core/launcher_model.h"
#include "launcher/core/media/memcard_image.h"
#include "launcher/core/media/removable_media.h"
#include "platform/files/file_replace.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/profile_lookup.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// The card format written out independently: frame by frame.
std::vector<uint8_t> expected_blank_card() {
    // A card is 131072 bytes of 128-byte frames, 1024 frames in all. It is filled with 0xFF, then
    // the first 8192 bytes (frames 0 to 63) are cleared.
    std::vector<uint8_t> image(131072, 0xFF);
    auto frame = [&](int n) { return image.data() + n * 128; };
    // checked stores in byte 127 the XOR of the frame's first 127 bytes; for frame 0 that is 'M' ^
    // 'C', because every other byte is zero.
    auto checked = [&](int n) {
        uint8_t x = 0;
        for (int i = 0; i < 127; i++) x ^= frame(n)[i];
        frame(n)[127] = x;
    };
    std::fill(image.begin(), image.begin() + 8192, 0);
    frame(0)[0] = 'M';
    frame(0)[1] = 'C';
    checked(0);
    // Frames 1 to 15 get 0xA0 at byte 0 and 0xFF at bytes 8 and 9, so their check byte is 0xA0 ^
    // 0xFF ^ 0xFF = 0xA0.
    for (int n = 1; n <= 15; n++) {
        frame(n)[0] = 0xA0;
        frame(n)[8] = frame(n)[9] = 0xFF;
        checked(n);
    }
    // Frames 16 to 35 carry six 0xFF bytes (0 to 3, 8 and 9), and an even count of 0xFF cancels,
    // so their check byte is 0.
    for (int n = 16; n <= 35; n++) {
        for (int i = 0; i < 4; i++) frame(n)[i] = 0xFF;
        frame(n)[8] = frame(n)[9] = 0xFF;
        checked(n);
    }
    // Frame 63 repeats frame 0 exactly, check byte included.
    std::memcpy(frame(63), frame(0), 128);
    return image;
}

// Each test gets its own temporary folder and a fresh zeroed model.
class Media : public testing::Test {
protected:
    std::string folder = test_temp_dir("media");
    std::unique_ptr<launcher_model> model = make_test_model();
    // The failure injection for file replacement is global, so it is switched off after every
    // test; otherwise a failing step set by one test would leak into the next.
    void TearDown() override { platform_replace_file_fail_at(platform_replace_step_none); }
};

TEST_F(Media, BlankCardMatchesTheFormat) {
    const std::vector<uint8_t> expected = expected_blank_card();
    // Starting from 0x55 instead of zero means any byte that memcard_format leaves untouched shows
    // up as a mismatch.
    std::vector<uint8_t> image(memcard_image_size, 0x55);
    memcard_format(image.data());
    EXPECT_EQ(image, expected);
    EXPECT_EQ(memcard_frame_xor(image.data()), 'M' ^ 'C');
    EXPECT_EQ(image[127], 'M' ^ 'C');
    EXPECT_EQ(image[128 + 127], 0xA0);  // 0xA0 ^ 0xFF ^ 0xFF

    const std::string path = folder + "/card1.mcd";
    ASSERT_EQ(memcard_create_blank(path.c_str()), 0);
    const std::string bytes = read_test_file(path);
    ASSERT_EQ(bytes.size(), 131072u);
    EXPECT_EQ(std::memcmp(bytes.data(), expected.data(), expected.size()), 0);
    // The created file must be readable and writable by its owner and by nobody else.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Media, CreatingOnAnExistingPathChangesNothing) {
    const std::string path = folder + "/taken.mcd";
    write_test_file(path, "someone's card");
    EXPECT_EQ(memcard_create_blank(path.c_str()), -1);
    EXPECT_EQ(read_test_file(path), "someone's card");
    // Empty and null paths are rejected with the same -1 as an existing file.
    EXPECT_EQ(memcard_create_blank(""), -1);
    EXPECT_EQ(memcard_create_blank(nullptr), -1);

    std::strcpy(model->settings.memcard_path[0], "old.mcd");
    // When creation fails, the launcher wrapper keeps the previous path and the created flag, and
    // reports the failure through job_error.
    launcher_memcard_create(model.get(), 0, path.c_str());
    EXPECT_STREQ(model->settings.memcard_path[0], "old.mcd");
    EXPECT_EQ(model->memcard_created[0], 0);
    EXPECT_EQ(read_test_file(path), "someone's card");
    EXPECT_NE(std::string(model->job_error).find("Could not create the memory card"), std::string::npos);
}

TEST_F(Media, AFailedWriteLeavesNoFileAndARetryWorks) {
    const std::string path = folder + "/new.mcd";
    // Every step of the replace sequence is made to fail in turn. After each one the folder must
    // still be empty, so no temporary or half-written card is left behind.
    for (int step : {platform_replace_step_create_temp, platform_replace_step_write, platform_replace_step_sync_file,
                     platform_replace_step_close, platform_replace_step_rename}) {
        platform_replace_file_fail_at(step);
        EXPECT_EQ(memcard_create_blank(path.c_str()), -1) << step;
        EXPECT_TRUE(fs::is_empty(folder)) << step;
    }
    // Switching injection off before the retry shows that a failed attempt leaves nothing that
    // blocks the next one.
    platform_replace_file_fail_at(platform_replace_step_none);
    launcher_memcard_create(model.get(), 1, path.c_str());
    EXPECT_EQ(std::string(model->settings.memcard_path[1]), path);
    EXPECT_EQ(model->memcard_created[1], 1);
    EXPECT_EQ(launcher_memcard_blocks(model.get(), 1), 0) << "a new card shows no used blocks";
}

// Counts probe calls, so a test can prove that no probe happened.
int probe_calls = 0;
int probe_card(const char* path, memcard_probe_result* result) {
    probe_calls++;
    // The launcher must clear the result before every probe, so flags from an earlier card cannot
    // survive into a failed probe.
    EXPECT_EQ(result->formatted, 0) << "zeroed first";
    if (std::strstr(path, "bad")) return 0;
    result->formatted = 1;
    result->block_used[0] = 1;
    result->block_used[14] = 7;
    return 1;
}

// Acts as a profile probe that reports only card 1 as a real card.
bool profile_probe_says_real(launcher_model*, int card) { return card == 1; }

TEST_F(Media, MemoryCardBlocksAndProbes) {
    // Without a probe: the sample picture, 1, 3 and 6 on card 0, 1 and 4 on card 1.
    EXPECT_EQ(launcher_memcard_blocks(model.get(), 0), 37);
    // Block counts are bitmasks with bit n-1 for block n. Blocks 1, 3 and 6 give 1+4+32 = 37, and
    // blocks 1 and 4 give 1+8 = 9; card 2 has no sample.
    EXPECT_EQ(launcher_memcard_blocks(model.get(), 1), 9);
    EXPECT_EQ(launcher_memcard_blocks(model.get(), 2), 0);
    system_profile profile = *profile_by_id("psx");
    profile.memcard_probe_fn = profile_probe_says_real;
    model->profile = &profile;
    EXPECT_EQ(launcher_memcard_blocks(model.get(), 0), 37);
    // Once the profile probe calls card 1 real, its sample picture is no longer counted; card 0
    // still shows its sample.
    EXPECT_EQ(launcher_memcard_blocks(model.get(), 1), 0);

    model->memcard_probe_fn = probe_card;
    // With a model probe installed, nothing is counted until a probe of the current path succeeds.
    EXPECT_EQ(launcher_memcard_blocks(model.get(), 0), 0) << "a probe exists but has not succeeded";
    launcher_memcard_set_path(model.get(), 0, "good.mcd");
    EXPECT_EQ(model->memcard_probed[0], 1);
    EXPECT_EQ(model->memcard_formatted[0], 1);
    // block_used[0] and block_used[14] become bits 0 and 14: 0x0001 + 0x4000 = 0x4001.
    EXPECT_EQ(launcher_memcard_blocks(model.get(), 0), 0x4001);
    launcher_memcard_set_path(model.get(), 0, "bad.mcd");
    EXPECT_EQ(model->memcard_probed[0], 0);
    EXPECT_EQ(model->memcard_formatted[0], 0);
    EXPECT_EQ(launcher_memcard_blocks(model.get(), 0), 0);
    // Reset right before, so only the calls below are counted.
    probe_calls = 0;
    launcher_memcard_set_path(model.get(), 0, "");
    EXPECT_EQ(probe_calls, 0) << "an empty path is not probed";
    // Card index 5 is out of range, so nothing is probed.
    launcher_memcard_set_path(model.get(), 5, "good.mcd");
    EXPECT_EQ(probe_calls, 0);
}

TEST_F(Media, MemoryCardToggle) {
    model->settings.memcard_enabled[1] = 1;
    launcher_memcard_toggle(model.get(), 1);
    EXPECT_EQ(model->settings.memcard_enabled[1], 0);
    launcher_memcard_toggle(model.get(), 1);
    EXPECT_EQ(model->settings.memcard_enabled[1], 1);
    // A negative index is ignored instead of touching card 0, which keeps its zeroed 0.
    launcher_memcard_toggle(model.get(), -1);
    EXPECT_EQ(model->settings.memcard_enabled[0], 0);
}

// One row of inputs set on the model, followed by the player and pak counts the launcher must
// derive from them.
struct count_case {
    const char* profile;
    int32_t players;
    int32_t multitap;
    int32_t slot_limit;
    int player_count;
    int pak_count;
};

// Traces: 12 SNES players clamp to 8, with 4 paks from the slot limit, and -3 becomes 1 player and
// 1 pak. A PlayStation without multitap stops at 2 players and reaches 4 with it. A limit of 0 or
// -1 gives SNES no paks, while N64 still gets 4.
const count_case count_cases[] = {
    {"snes", 0, 0, 4, 1, 1},    {"snes", -3, 0, 4, 1, 1},  {"snes", 12, 0, 4, 8, 4},
    {"snes", 2, 0, 0, 2, 0},    {"psx", 4, 0, 4, 2, 2},    {"psx", 4, 1, 4, 4, 4},
    {"psx", 2, 0, 4, 2, 2},     {"n64", 4, 0, 2, 4, 4},    {"n64", 6, 0, 0, 6, 4},
    {"snes", 4, 0, 2, 4, 2},    {"snes", 3, 0, -1, 3, 0},
};

TEST_F(Media, PlayerAndSlotCounts) {
    // The N64 rows rely on this flag to get 4 paks past a limit of 2 or 0.
    ASSERT_TRUE(profile_by_id("n64")->pak_beyond_limit);
    for (const count_case& c : count_cases) {
        model->profile = profile_by_id(c.profile);
        model->player_count = c.players;
        model->settings.psx_multitap = c.multitap;
        model->pak_slot_limit = c.slot_limit;
        EXPECT_EQ(launcher_player_count(model.get()), c.player_count) << c.profile << " " << c.players;
        EXPECT_EQ(launcher_pak_count(model.get()), c.pak_count) << c.profile << " " << c.players;
    }
    // A null model still answers: 1 player and no paks.
    EXPECT_EQ(launcher_player_count(nullptr), 1);
    EXPECT_EQ(launcher_pak_count(nullptr), 0);
}

int pak_probe_calls = 0;
std::string pak_probe_save;
int probe_pak(const char* rom, const char* save, pak_info* info) {
    pak_probe_calls++;
    // Records the save path handed to the probe, with "(null)" marking a missing one.
    pak_probe_save = save ? save : "(null)";
    if (std::strstr(rom, "bad")) return 0;
    std::snprintf(info->title, sizeof info->title, "Title of %s", rom);
    info->color = 2;
    return 1;
}

TEST_F(Media, CartridgeSlots) {
    model->player_count = 2;
    model->pak_slot_limit = 4;
    model->pak_probe_fn = probe_pak;

    // State 0 follows the ROM path.
    EXPECT_FALSE(launcher_pak_state(model.get(), 0));
    std::strcpy(model->settings.pak_rom_path[0], "a.gb");
    EXPECT_TRUE(launcher_pak_state(model.get(), 0));
    // Toggling a slot that follows its ROM forces it out (-1); toggling again forces it in (1).
    launcher_pak_toggle(model.get(), 0);
    EXPECT_EQ(model->settings.pak_state[0], -1);
    EXPECT_FALSE(launcher_pak_state(model.get(), 0));
    launcher_pak_toggle(model.get(), 0);
    EXPECT_EQ(model->settings.pak_state[0], 1);
    launcher_pak_toggle(model.get(), 1);
    EXPECT_EQ(model->settings.pak_state[1], 1) << "an empty slot is inserted";

    // Setting a ROM probes at once, and with no save path set yet the probe receives null.
    launcher_pak_set_rom(model.get(), 1, "cart.gb");
    EXPECT_EQ(model->pak_probed[1], 1);
    EXPECT_STREQ(model->pak_info[1].title, "Title of cart.gb");
    EXPECT_EQ(pak_probe_save, "(null)");
    // Changing the save probes the same slot again, now with its save path.
    launcher_pak_set_save(model.get(), 1, "cart.sav");
    EXPECT_EQ(pak_probe_save, "cart.sav");
    launcher_pak_set_rom(model.get(), 1, "bad.gb");
    EXPECT_EQ(model->pak_probed[1], 0);
    EXPECT_STREQ(model->pak_info[1].title, "") << "a failed probe clears the slot's description";
    // Clearing empties both paths and returns the slot to state 0, which follows the ROM path.
    launcher_pak_clear(model.get(), 1);
    EXPECT_STREQ(model->settings.pak_rom_path[1], "");
    EXPECT_STREQ(model->settings.pak_save_path[1], "");
    EXPECT_EQ(model->settings.pak_state[1], 0);

    // Slots past the count are left alone; toggling ignores the host limit.
    pak_probe_calls = 0;
    // With two players, slots 2 and -1 lie outside the player count, so no path is stored and no
    // probe runs.
    launcher_pak_set_rom(model.get(), 2, "c.gb");
    launcher_pak_set_rom(model.get(), -1, "c.gb");
    EXPECT_STREQ(model->settings.pak_rom_path[2], "");
    EXPECT_EQ(pak_probe_calls, 0);
    EXPECT_FALSE(launcher_pak_state(model.get(), 2));
    // Lowers the host limit to one slot, below the two players.
    model->pak_slot_limit = 1;
    // Toggling still works on slot 1, past the limit, but slot 2 stays out because it is past the
    // player count.
    launcher_pak_toggle(model.get(), 1);
    EXPECT_EQ(model->settings.pak_state[1], 1);
    launcher_pak_toggle(model.get(), 2);
    EXPECT_EQ(model->settings.pak_state[2], 0);
    // Clearing, unlike toggling, keeps to the host limit, so slot 1 keeps its forced state.
    launcher_pak_clear(model.get(), 1);
    EXPECT_EQ(model->settings.pak_state[1], 1) << "slot 1 is past the host's one slot";
}

}  // namespace
