/*
 * Exercises the launcher's disc-set handling, from the pure helpers up to the model.
 * disc_name_substitute swaps a disc number that follows a token in a file name, and path helpers
 * lowercase a stem and test for an SBI extension. On the model side, picking a file fills a disc
 * row, and sibling search substitutes the other rows' numbers into that name. Labels, disc-info
 * and SBI callbacks are then read back. A shared fixture gives each test a model with the index-1
 * profile and three disc rows, the second labelled "Second". Two plain functions are installed as
 * the model's disc-info and SBI callbacks.
 */
#include "launcher/core/disc/disc_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/core/identity/game_identity.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/test_paths.h"

namespace {

TEST(DiscNameSubstitute, Table) {
    struct substitute_case {
        const char* source;
        const char* token;
        bool blank;
        int from, to;
        int count;
        const char* out;
    };
    // Each case gives token, blank, from and to, the expected count and the output. "Disc 10" with
    // from 1 yields 0, so the number must match whole. "DISC" still finds "disc" twice and
    // replaces both, so the token ignores case and every occurrence counts. With blank false the
    // number follows the token directly, as in GameCD1.
    const substitute_case cases[] = {
        {"/g/Game (Disc 2).cue", "disc", true, 2, 1, 1, "/g/Game (Disc 1).cue"},
        {"/g/Game (Disc 2).cue", "disc", true, 2, 3, 1, "/g/Game (Disc 3).cue"},
        {"GameCD1.bin", "cd", false, 1, 2, 1, "GameCD2.bin"},
        {"Game (Disc 10).cue", "disc", true, 1, 2, 0, ""},
        {"Game (disc 1) disc 1.cue", "DISC", true, 1, 4, 2, "Game (disc 4) disc 4.cue"},
        {"Game.cue", "disc", true, 1, 2, 0, ""},
    };
    for (const substitute_case& c : cases) {
        // The output starts empty and is only compared when a substitution was counted; after a 0
        // its content is not checked.
        char out[64] = "";
        EXPECT_EQ(disc_name_substitute(c.source, c.token, c.blank, c.from, c.to, out, sizeof out), c.count)
            << c.source;
        if (c.count) {
            EXPECT_STREQ(out, c.out);
        }
    }
    char small[10];
    // "Game Disc 2" needs 11 characters plus a NUL, 12 bytes in all, which a 10-byte buffer cannot
    // take. So the call reports 0 rather than a cut name.
    EXPECT_EQ(disc_name_substitute("Game Disc 1", "disc", true, 1, 2, small, sizeof small), 0);
    // "Disc 10" is 7 characters, so 7 bytes leave no room for the NUL while 8 bytes do.
    EXPECT_EQ(disc_name_substitute("Disc 9", "disc", true, 9, 10, small, 7), 0) << "NUL does not fit";
    EXPECT_EQ(disc_name_substitute("Disc 9", "disc", true, 9, 10, small, 8), 1);
}

// The stem drops backslash-separated folders and the last extension, then lowercases. A name
// starting with a dot keeps that dot as part of the stem. The SBI test ignores case and needs
// exactly the ".sbi" extension.
TEST(DiscPaths, StemAndSbi) {
    char stem[128];
    path_stem_lower("C:\\Games\\Game (Disc 3).CUE", stem, sizeof stem);
    EXPECT_STREQ(stem, "game (disc 3)");
    path_stem_lower("/x/.hidden", stem, sizeof stem);
    EXPECT_STREQ(stem, ".hidden");
    EXPECT_TRUE(is_sbi_path("a.SBI"));
    EXPECT_FALSE(is_sbi_path(".sb"));
    EXPECT_FALSE(is_sbi_path("a.sbix"));
}

struct disc_fixture {
    std::string dir = test_temp_dir("discs");
    // Row two's label "Second" is what launcher_disc_label returns in place of the default "Disc
    // 2". Rows one and three get "Disc N".
    disc_set_entry rows[3] = {{0, nullptr, nullptr}, {0, "Second", nullptr}, {3, nullptr, nullptr}};
    std::unique_ptr<launcher_model> model = make_test_model();

    disc_fixture() {
        model->profile = system_profiles_all[1];  // psx
        model->media_noun = "Disc";
        model->disc_rows = rows;
        model->disc_count = 3;
    }
};

TEST(DiscSet, SiblingsFoundFromThePickedDisc) {
    disc_fixture f;
    for (int n : {1, 2, 3}) write_test_file(f.dir + "/Game (Disc " + std::to_string(n) + ").cue", "cue");
    // None of the rows names this file, so the pick lands in the first row, not the second, as the
    // expectation below records.
    launcher_select_file(f.model.get(), (f.dir + "/Game (Disc 2).cue").c_str());
    EXPECT_EQ(f.model->active_disc, 0) << "no disc matched, so the pick fills disc 1";
    // Move the pick to disc 2, as the player does with the disc buttons.
    launcher_disc_switch(f.model.get(), 1);
    // Clears the first row's path, so the sibling search has to fill it again from the name of the
    // disc now in row two.
    std::memset(f.model->disc_paths[0], 0, 512);
    // Attaching a non-SBI file sets that row's disc path, as the AttachSbi test also relies on.
    // This puts the "Disc 2" pick into row two.
    launcher_disc_attach_sbi(f.model.get(), 1, (f.dir + "/Game (Disc 2).cue").c_str());
    // Substituting 1 and 3 into "Game (Disc 2).cue" finds both written files. The return is the
    // number of rows newly filled, 2, while located counts all three.
    EXPECT_EQ(launcher_disc_find_siblings(f.model.get()), 2);
    EXPECT_EQ(std::string(launcher_disc_path(f.model.get(), 0)), f.dir + "/Game (Disc 1).cue");
    EXPECT_EQ(std::string(launcher_disc_path(f.model.get(), 2)), f.dir + "/Game (Disc 3).cue");
    EXPECT_EQ(launcher_disc_located(f.model.get()), 3);
    EXPECT_STREQ(launcher_disc_label(f.model.get(), 0), "Disc 1");
    EXPECT_STREQ(launcher_disc_label(f.model.get(), 1), "Second");
    EXPECT_STREQ(launcher_disc_label(f.model.get(), 2), "Disc 3");
    // An index past the three rows gives an empty label, not a crash.
    EXPECT_STREQ(launcher_disc_label(f.model.get(), 3), "");
}

TEST(DiscSet, CdTokenWithoutBlank) {
    disc_fixture f;
    // Only two rows take part, so one sibling, GameCD2, is found.
    f.model->disc_count = 2;
    write_test_file(f.dir + "/GameCD1.bin", "1");
    write_test_file(f.dir + "/GameCD2.bin", "2");
    launcher_select_file(f.model.get(), (f.dir + "/GameCD1.bin").c_str());
    EXPECT_EQ(launcher_disc_find_siblings(f.model.get()), 1);
    EXPECT_EQ(std::string(launcher_disc_path(f.model.get(), 1)), f.dir + "/GameCD2.bin");
}

// The pick lives in another folder and differs in case and extension, yet its lowercased stem
// matches the third row's file. So it fills row index 2, the settings record disc number 3
// (one-based), and the row keeps its own file name.
TEST(DiscSet, StemMatchFromAnotherFolder) {
    disc_fixture f;
    std::string expected = "/elsewhere/Game (Disc 3).cue";
    // The row stores only the pointer, so expected must outlive the model's use of it.
    f.rows[2].file = expected.c_str();
    std::string copy = f.dir + "/GAME (disc 3).bin";
    write_test_file(copy, "x");
    launcher_select_file(f.model.get(), copy.c_str());
    EXPECT_EQ(f.model->active_disc, 2);
    EXPECT_EQ(f.model->settings.disc_number, 3);
    EXPECT_STREQ(launcher_disc_file_name(f.model.get(), 2), "Game (Disc 3).cue");
}

// Fills a serial, sets status and stop, and returns 1. The test checks that a set stop turns the
// model's action into quit and leaves the disc not ready.
int stop_info(const char* path, disc_info* info) {
    (void)path;
    std::strcpy(info->serial, "SLUS-00001");
    info->status = 1;
    info->stop = 1;
    return 1;
}

TEST(DiscSet, DiscInformation) {
    disc_fixture f;
    std::string disc = f.dir + "/Game.cue";
    write_test_file(disc, "cue");
    f.model->disc_info_fn = stop_info;
    launcher_select_file(f.model.get(), disc.c_str());
    EXPECT_EQ(f.model->disc_info_stop, 1);
    EXPECT_EQ(f.model->action, model_action_quit);
    EXPECT_STREQ(f.model->disc_serial, "SLUS-00001");
    EXPECT_FALSE(launcher_disc_ready(f.model.get()));

    disc_fixture g;
    // Without a disc-info callback the model fills a 10-character placeholder serial and an NTSC-U
    // region. The disc counts as ready, and identity stays none.
    g.model->region_label = "";
    launcher_select_file(g.model.get(), disc.c_str());
    EXPECT_EQ(std::strlen(g.model->disc_serial), 10u) << "placeholder serial";
    EXPECT_STREQ(g.model->disc_region, "NTSC-U");
    EXPECT_EQ(g.model->disc_status, 1);
    EXPECT_TRUE(launcher_disc_ready(g.model.get()));
    EXPECT_EQ(g.model->identity, identity_none) << "disc images are not hashed";
}

// Writes "disc|sbi" into the output, so the test can see which two paths the model joined. It
// always succeeds and leaves the error buffer untouched.
int pair(const char* disc, const char* sbi, char* out, int size, char* error, int error_size) {
    (void)error;
    (void)error_size;
    std::snprintf(out, size_t(size), "%s|%s", disc, sbi);
    return 1;
}

TEST(DiscSet, AttachSbi) {
    disc_fixture f;
    // An SBI before any disc, and an SBI with a disc but no SBI callback, both leave the same
    // message in job_error.
    launcher_disc_attach_sbi(f.model.get(), 0, "/x/Game.sbi");
    EXPECT_STREQ(f.model->job_error, "Select a supported disc first, then select its matching SBI file.");
    launcher_disc_attach_sbi(f.model.get(), 0, "/x/Game.cue");
    launcher_disc_attach_sbi(f.model.get(), 0, "/x/Game.sbi");
    EXPECT_STREQ(f.model->job_error, "Select a supported disc first, then select its matching SBI file.")
        << "no callback";
    f.model->sbi_fn = pair;
    launcher_disc_attach_sbi(f.model.get(), 0, "/x/Game.sbi");
    EXPECT_STREQ(launcher_disc_path(f.model.get(), 0), "/x/Game.cue|/x/Game.sbi");
    // Row index 7 lies past the three rows; the test asks only that the call returns.
    launcher_disc_attach_sbi(f.model.get(), 7, "/x/ignored.cue");
}

TEST(DiscSet, CartridgeProfileShowsNoDiscs) {
    // The default test model shows no discs: counts are 0, the active disc is -1, paths are empty,
    // and readiness is true. A null model gives the same answers.
    auto model = make_test_model();
    EXPECT_EQ(launcher_disc_count(model.get()), 0);
    EXPECT_EQ(launcher_active_disc(model.get()), -1);
    EXPECT_STREQ(launcher_disc_path(model.get(), 0), "");
    EXPECT_EQ(launcher_disc_find_siblings(model.get()), 0);
    EXPECT_TRUE(launcher_disc_ready(model.get()));
    EXPECT_EQ(launcher_active_disc(nullptr), -1);
    EXPECT_EQ(launcher_disc_count(nullptr), 0);
}

}  // namespace
