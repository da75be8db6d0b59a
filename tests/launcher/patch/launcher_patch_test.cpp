/*
 * Checks the launcher's patch flow. A fixture builds a fresh temporary directory with a ROM and an
 * IPS patch, selects the ROM, marks it verified and sets the patch. launcher_apply_patch then
 * writes the patched copy into a cache directory, named from SHA-1 digests, and publishes it as
 * patched_rom_path. Refusals, and failures injected into each step of the platform's file
 * replacement, must leave that path empty and the cache with no files. The MSU-1 tests write a
 * ".msu1" copy beside the selected ROM and switch the selection to it, and each test resets
 * platform_replace_file_fail_at right after the call under test.
 */
#include "launcher/core/patch/launcher_patch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "launcher/core/identity/game_identity.h"
#include "platform/files/file_replace.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/patch/bps_builder.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

const std::string rom = std::string(32768, 'R') + "the game";  // as large as the smallest ROM

// Counts only the entries directly in dir, without recursion, so a left-over temporary file shows
// up as one extra entry.
int file_count(const std::string& dir) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        (void)entry;
        count++;
    }
    return count;
}

// A verified selection of rom.sfc with an IPS patch ready in the settings.
struct patch_fixture {
    std::string dir = test_temp_dir("launcher_patch");
    // Declared after dir so it can be built from it; the model keeps a pointer to its characters
    // through patch_cache_dir, so it must live as long as the fixture.
    std::string cache = dir + "/cache";
    std::unique_ptr<launcher_model> model = make_test_model();

    patch_fixture() {
        fs::create_directories(cache);
        write_test_file(dir + "/rom.sfc", rom);
        // The first test expects "OK" followed by the ROM from byte 2, which shows that this patch
        // overwrites the first two bytes.
        write_test_file(dir + "/fix.ips", std::string("PATCH") + std::string("\0\0\0\0\x02", 5) + "OK" + "EOF");
        model->patch_feature = 1;
        model->patch_cache_dir = cache.c_str();
        launcher_select_file(model.get(), (dir + "/rom.sfc").c_str());
        // The generated ROM is not a known dump, so selecting it leaves it unverified.
        EXPECT_EQ(model->identity, identity_not_verified);
        model->identity = identity_verified;  // as if the game expected this dump
        launcher_set_patch_file(model.get(), (dir + "/fix.ips").c_str());
    }
};

TEST(LauncherApplyPatch, PublishesTheCacheFileAsTheLaunchPath) {
    patch_fixture f;
    ASSERT_TRUE(launcher_apply_patch(f.model.get()));
    EXPECT_STREQ(f.model->patch_status, "Patch prepared and checksum-verified.");
    std::string path = f.model->patched_rom_path;
    // The cache name starts with the cache directory, then the source's SHA-1 and a dash, and it
    // keeps the ROM's ".sfc" extension.
    EXPECT_EQ(path.rfind(f.cache + "/" + f.model->file_sha1 + "-", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 4), ".sfc");
    EXPECT_EQ(read_test_file(path), "OK" + rom.substr(2));
    EXPECT_EQ(std::string(f.model->patched_sha1).size(), 40u);
    EXPECT_STREQ(f.model->settings.patched_sha1_text, f.model->patched_sha1);
    EXPECT_EQ(std::string(f.model->settings.patched_crc_text).size(), 8u);
    EXPECT_STREQ(f.model->settings.patch_source_path, f.model->file_path);
    EXPECT_EQ(file_count(f.cache), 1);
    // The same source and patch give the same name.
    std::string first = path;
    ASSERT_TRUE(launcher_apply_patch(f.model.get()));
    EXPECT_EQ(first, f.model->patched_rom_path);
    EXPECT_EQ(file_count(f.cache), 1);
}

TEST(LauncherApplyPatch, CacheNames) {
    auto model = make_test_model();
    std::string sha(40, 'a'), patch(40, 'b');
    // Copies 41 bytes so that the terminator after the 40-character digest comes along.
    std::memcpy(model->file_sha1, sha.c_str(), 41);
    struct name_case {
        const char* dir;
        const char* file;
        std::string expected;
    };
    // A directory that ends in a separator is used as given, otherwise '/' is added; a missing
    // extension, a dot only in a directory name, or an over-long extension each fall back to
    // ".rom".
    const name_case cases[] = {
        {"cache\\", "C:\\games\\rom.sfc", "cache\\" + sha + "-" + patch + ".sfc"},
        {"cache/", "/games/rom.smc", "cache/" + sha + "-" + patch + ".smc"},
        {"cache", "/games/rom", "cache/" + sha + "-" + patch + ".rom"},
        {"cache", "/games.v2/rom", "cache/" + sha + "-" + patch + ".rom"},
        {"cache", "/games/rom.averylongextension", "cache/" + sha + "-" + patch + ".rom"},
    };
    for (const name_case& c : cases) {
        model->patch_cache_dir = c.dir;
        std::strcpy(model->file_path, c.file);
        char out[512];
        ASSERT_TRUE(launcher_patch_cache_path(model.get(), patch.c_str(), out, sizeof out)) << c.file;
        EXPECT_EQ(out, c.expected);
    }
    std::string long_dir(480, 'd');
    model->patch_cache_dir = long_dir.c_str();
    char out[512];
    // 480 + "/" + 40 + "-" + 40 + ".rom" is 566 characters, more than the 512-byte buffer holds,
    // so the call must fail.
    EXPECT_FALSE(launcher_patch_cache_path(model.get(), patch.c_str(), out, sizeof out));
}

TEST(LauncherApplyPatch, RefusalsKeepTheLaunchPath) {
    struct refusal {
        const char* text;
        void (*arrange)(patch_fixture*);
    };
    const refusal cases[] = {
        {"The source ROM must verify before applying a patch.",
         [](patch_fixture* f) { f->model->identity = identity_not_verified; }},
        {"Patch file or cache directory is unavailable.", [](patch_fixture* f) { f->model->patch_cache_dir = ""; }},
        {"Could not read the source ROM or patch file.",
         [](patch_fixture* f) { fs::remove(f->dir + "/fix.ips"); }},
        {"Patch rejected: wrong source, invalid data, or checksum failure.",
         [](patch_fixture* f) { write_test_file(f->dir + "/fix.ips", "BPS1 not really"); }},
        {"This executable was built for a different patch release.",
         [](patch_fixture* f) { f->model->patch_expected_sha1 = "0000000000000000000000000000000000000000"; }},
    };
    // Each case starts from a fresh fixture, so one arrangement cannot leak into the next.
    for (const refusal& c : cases) {
        patch_fixture f;
        c.arrange(&f);
        EXPECT_FALSE(launcher_apply_patch(f.model.get())) << c.text;
        EXPECT_STREQ(f.model->patch_status, c.text);
        EXPECT_STREQ(f.model->patched_rom_path, "");
        EXPECT_EQ(file_count(f.cache), 0) << c.text;
    }
}

TEST(LauncherApplyPatch, EveryFailedReplaceStepLeavesNothing) {
    struct step_case {
        int step;
        const char* text;
    };
    // A failure at any step before the rename reports a write error; only a failed rename reports
    // a publish error.
    const step_case cases[] = {
        {platform_replace_step_create_temp, "Could not write the patched-ROM cache."},
        {platform_replace_step_write, "Could not write the patched-ROM cache."},
        {platform_replace_step_sync_file, "Could not write the patched-ROM cache."},
        {platform_replace_step_close, "Could not write the patched-ROM cache."},
        {platform_replace_step_rename, "Could not publish the patched-ROM cache."},
    };
    for (const step_case& c : cases) {
        patch_fixture f;
        platform_replace_file_fail_at(c.step);
        bool ok = launcher_apply_patch(f.model.get());
        // Reset before the checks, so the later cases run without the injected failure.
        platform_replace_file_fail_at(platform_replace_step_none);
        EXPECT_FALSE(ok) << c.step;
        EXPECT_STREQ(f.model->patch_status, c.text) << c.step;
        EXPECT_STREQ(f.model->patched_rom_path, "") << c.step;
        EXPECT_EQ(file_count(f.cache), 0) << "no temporary file is left, step " << c.step;
    }
}

TEST(LauncherApplyPatch, InactivePatchingHandsBackTheSelectedFile) {
    patch_fixture f;
    ASSERT_TRUE(launcher_apply_patch(f.model.get()));
    launcher_toggle_patch(f.model.get());
    EXPECT_EQ(f.model->settings.patch_enabled, 0);
    // With patching off, applying still succeeds; it clears the patched path and digest but keeps
    // recording the selected file as the patch source.
    ASSERT_TRUE(launcher_apply_patch(f.model.get()));
    EXPECT_STREQ(f.model->patched_rom_path, "");
    EXPECT_STREQ(f.model->settings.patched_sha1_text, "");
    EXPECT_STREQ(f.model->settings.patch_source_path, f.model->file_path);
    // A null model also counts as success.
    EXPECT_TRUE(launcher_apply_patch(nullptr));

    // Once the patch is cleared, toggling cannot switch patching on and asks for a patch file
    // instead.
    launcher_patch_clear(f.model.get());
    launcher_toggle_patch(f.model.get());
    EXPECT_EQ(f.model->settings.patch_enabled, 0);
    EXPECT_STREQ(f.model->patch_status, "Select a patch file first.");
}

TEST(LauncherMsu1, WritesTheCopyAndSelectsIt) {
    std::string dir = test_temp_dir("launcher_msu1");
    write_test_file(dir + "/game.sfc", rom);
    std::string ips = dir + "/msu1.ips";
    write_test_file(ips, std::string("PATCH") + std::string("\0\0\0\0\x01", 5) + "M" + "EOF");
    auto model = make_test_model();
    model->msu1_feature = 1;
    model->msu1_patch_path = ips.c_str();
    model->has_expected_crc32 = 1;
    // Setting the expected CRC to the ROM's own CRC makes the selection match, so the MSU-1 patch
    // is offered.
    model->expected_crc32 = bps_builder::crc(rom);
    launcher_select_file(model.get(), (dir + "/game.sfc").c_str());
    ASSERT_EQ(model->msu1_patch_offer, 1);

    launcher_write_msu1_rom(model.get());
    // The copy's name gets ".msu1" before the extension, and its first byte comes from the
    // one-byte patch record.
    EXPECT_EQ(read_test_file(dir + "/game.msu1.sfc"), "M" + rom.substr(1));
    EXPECT_EQ(model->file_path, dir + "/game.msu1.sfc");
    EXPECT_EQ(model->msu1_patched, 1);
    EXPECT_EQ(model->msu1_patch_offer, 0);
}

TEST(LauncherMsu1, FailedWriteLeavesNothing) {
    std::string dir = test_temp_dir("launcher_msu1_fail");
    write_test_file(dir + "/game.sfc", rom);
    std::string ips = dir + "/msu1.ips";
    write_test_file(ips, std::string("PATCH") + std::string("\0\0\0\0\x01", 5) + "M" + "EOF");
    auto model = make_test_model();
    model->msu1_feature = 1;
    model->msu1_patch_path = ips.c_str();
    model->has_expected_crc32 = 1;
    model->expected_crc32 = bps_builder::crc(rom);
    launcher_select_file(model.get(), (dir + "/game.sfc").c_str());
    platform_replace_file_fail_at(platform_replace_step_write);
    launcher_write_msu1_rom(model.get());
    platform_replace_file_fail_at(platform_replace_step_none);
    // Only game.sfc and msu1.ips remain, so the failed write left neither a copy nor a temporary
    // file.
    EXPECT_EQ(file_count(dir), 2);
    EXPECT_EQ(model->file_path, dir + "/game.sfc");
    EXPECT_EQ(model->msu1_patched, 0);
}

TEST(LauncherMsu1, OutputNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/game.sfc", "/a/game.msu1.sfc"},
        {"C:\\a.b\\game", "C:\\a.b\\game.msu1"},
        {"game.v1.smc", "game.v1.msu1.smc"},
    };
    // ".msu1" goes before the last extension of the file name; a dot in a directory, as in "a.b",
    // does not count as one, so a name without an extension simply gets ".msu1" appended.
    for (const auto& [in, expected] : cases) {
        char out[600];
        ASSERT_TRUE(launcher_msu1_output_path(in, out, sizeof out));
        EXPECT_STREQ(out, expected);
    }
}

}  // namespace
