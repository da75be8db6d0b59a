// The home page: its layouts by width and players, the game section's cover
// reserve, disc verdict, file button, MSU-1 offer and the game-file request.
#include "launcher/pages/home/home_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/imgui/wrapped_text.h"
#include "launcher/pages/home/game_file_request.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/pages/page_fixture.h"
#include "tests/launcher/pickers/fake_dialogs.h"
#include "tests/support/test_paths.h"

namespace {

struct home_fixture {
    fake_dialogs dialogs{{"zenity"}};  // a desktop picker is installed: no built-in fallback row
    // 1100 x 880 is the display the driver opens; the page itself is drawn at the width member.
    imgui_page_driver driver{1100.0f, 880.0f};
    std::unique_ptr<launcher_model> model = make_test_model();
    // A member copy so make_disc_console can overwrite it in place while model->profile keeps
    // pointing at it.
    system_profile profile = profile_copy("snes");
    float width = 1100.0f;
    // Reads width on each call, so a test can change it between show() calls.
    std::function<void()> draw = [this] { draw_home_page(model.get(), &driver.theme, width); };
    home_fixture() { model->profile = &profile; }
    // Several frames by default so window sizes settle before they are measured.
    void show(int frames = 3) { driver.frames(frames, draw); }
};

// A PlayStation-like disc console whose home page lists a save section.
void make_disc_console(home_fixture& f) {
    f.profile = profile_copy("psx");
    f.model->media_noun = "Disc";
}

TEST(HomePage, StacksBelow820AndUsesTwoColumnsFrom820) {
    home_fixture f;
    // 819 stacks the sections in one column (no dash_l); 820 splits into two, the left one 400
    // wide.
    f.width = 819.0f;
    f.show();
    EXPECT_EQ(f.driver.window("dash_l"), nullptr);
    EXPECT_NE(f.driver.window("game"), nullptr);
    f.width = 820.0f;
    f.show();
    ImGuiWindow* left = f.driver.window("dash_l");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->Size.x, 400.0f);
    EXPECT_NE(f.driver.window("dash_r"), nullptr);
}

TEST(HomePage, ThreePlayersCapTheControllerPanel) {
    home_fixture f;
    make_disc_console(f);
    f.model->player_count = 3;
    f.model->settings.psx_multitap = 1;
    f.show();
    ImGuiWindow* right = f.driver.window("dash_r");
    ImGuiWindow* pads = f.driver.window("dash_ctrl");
    ASSERT_TRUE(right && pads);
    // With three players the controller panel takes the right column less 300 and a 16 gap.
    EXPECT_EQ(pads->Size.y, right->Size.y - 300.0f - 16.0f);
    EXPECT_NE(f.driver.window("mcc0"), nullptr) << "the memory cards below";

    // Traced: 500 - 300 - 16 = 184; 416 - 316 = 100; 200 - 316 would be negative, so the floor of
    // 100 applies.
    EXPECT_EQ(home_controller_height(500.0f, 16.0f), 184.0f);
    EXPECT_EQ(home_controller_height(416.0f, 16.0f), 100.0f);
    EXPECT_EQ(home_controller_height(200.0f, 16.0f), 100.0f) << "never below 100";

    // Two players keep the content-sized right column.
    f.model->player_count = 2;
    f.show();
    EXPECT_EQ(f.driver.window("dash_ctrl"), nullptr);
}

TEST(GameSection, CoverReserve) {
    home_fixture f;
    // One frame so ImGui's style and font exist before GetStyle and GetFontSize are read below.
    f.show(1);
    const float padding = 2.0f * ImGui::GetStyle().WindowPadding.y;
    const struct {
        const char* what;
        std::function<void(launcher_model&, system_profile&)> set;
        float reserve;
    } cases[] = {
        {"cartridge", [](launcher_model&, system_profile&) {}, 198.0f},
        {"disc", [](launcher_model&, system_profile& p) { p.disc_system = 1; }, 372.0f},
        {"battery save", [](launcher_model& m, system_profile&) { m.has_save_path = 1; }, 198.0f + 104.0f},
        {"password", [](launcher_model& m, system_profile&) { m.password_text_path = "pw.txt"; }, 198.0f + 96.0f},
        {"missing BIOS",
         [](launcher_model& m, system_profile&) {
             m.bios_required_name = "bios.bin";
             m.bios_feature = 1;
         },
         198.0f + 110.0f},
        {"BIOS found",
         [](launcher_model& m, system_profile&) {
             m.bios_required_name = "bios.bin";
             m.bios_feature = 1;
             m.bios_usable = 1;
         },
         198.0f},
        {"MSU-1 offer", [](launcher_model& m, system_profile&) { m.msu1_patch_offer = 1; }, 198.0f + 198.0f},
    };
    for (const auto& c : cases) {
        // A new model and profile per case, so one case's settings never add to the next.
        auto model = make_test_model();
        system_profile profile = profile_copy("snes");
        model->profile = &profile;
        c.set(*model, profile);
        // Example: a battery save at height 500 gives 500 - padding - 198 - 104.
        EXPECT_FLOAT_EQ(game_cover_height(model.get(), 500.0f, 360.0f), 500.0f - padding - c.reserve) << c.what;
        // At height 2000 the cover stops at 368 in every case.
        EXPECT_FLOAT_EQ(game_cover_height(model.get(), 2000.0f, 360.0f), 368.0f) << c.what << ": never above 368";
    }
    static const disc_set_entry discs[] = {{1, nullptr, "a.cue"}, {2, nullptr, "b.cue"}};
    auto model = make_test_model();
    model->disc_rows = discs;
    model->disc_count = 2;
    // Two disc rows take 62 more, and a job error at least another font line on top of that.
    EXPECT_FLOAT_EQ(game_cover_height(model.get(), 500.0f, 360.0f), 500.0f - padding - 198.0f - 62.0f);
    std::strcpy(model->job_error, "It failed.");
    const float with_error = game_cover_height(model.get(), 500.0f, 360.0f);
    EXPECT_LT(with_error, 500.0f - padding - 198.0f - 62.0f - ImGui::GetFontSize());
}

TEST(GameSection, NoCoverAndNoGapBelow96) {
    home_fixture f;
    f.width = 700.0f;
    f.show();
    const float padding = 2.0f * ImGui::GetStyle().WindowPadding.y;
    // The body is the driver's window: the cover is its height less the reserve.
    const float tall_y = f.driver.run_of("File")->pos.y;
    // The driver's window is the body, so this height leaves 95 for the cover, under the 96
    // minimum: no cover and no gap.
    ImGui::GetIO().DisplaySize = ImVec2(1100.0f, 198.0f + padding + 95.0f);
    f.show();
    const float short_y = f.driver.run_of("File")->pos.y;
    // Exactly 96 is kept, and it brings its gap of 10, so the File button sits at least 106 lower.
    ImGui::GetIO().DisplaySize = ImVec2(1100.0f, 198.0f + padding + 96.0f);
    f.show();
    const float just_y = f.driver.run_of("File")->pos.y;
    EXPECT_GT(tall_y, short_y + 96.0f);
    EXPECT_GE(just_y, short_y + 96.0f + 10.0f) << "a 96 cover and its gap of 10";
}

TEST(GameSection, DiscVerdictByStatus) {
    home_fixture f;
    make_disc_console(f);
    f.width = 700.0f;
    const struct {
        bool selected;
        int status;
        const char* text;
        int colour;
    } cases[] = {{false, 1, "No disc selected", 0},         {true, 1, "Disc verified", 1},
                 {true, 2, "Disc verified (warnings)", 2}, {true, 3, "Disc verification failed", 3},
                 {true, 0, "Disc not recognized", 2},       {true, 7, "Disc not recognized", 2}};
    for (const auto& c : cases) {
        f.model->file_selected = c.selected;
        f.model->disc_status = c.status;
        EXPECT_STREQ(disc_verdict_for(f.model.get()).text, c.text);
        EXPECT_EQ(disc_verdict_for(f.model.get()).colour, c.colour) << c.text;
        f.show(2);
        EXPECT_TRUE(f.driver.shows(c.text)) << f.driver.texts;
    }
    std::strcpy(f.model->disc_serial, "SLUS-00001");
    f.model->disc_header_ok = 1;
    // With the header ok and SBI status 1 the rows read OK and Missing; the Tracks row stays
    // hidden without netplay.
    f.model->disc_sbi_status = 1;
    f.show(2);
    EXPECT_TRUE(f.driver.shows("SLUS-00001"));
    EXPECT_TRUE(f.driver.shows("ISO header"));
    EXPECT_TRUE(f.driver.shows("OK"));
    EXPECT_TRUE(f.driver.shows("Missing"));
    EXPECT_FALSE(f.driver.shows("Tracks"));
}

TEST(GameSection, NoTracksRowWithoutNetplay) {
    home_fixture f;
    make_disc_console(f);
    f.model->file_selected = 1;
    f.model->disc_tracks = 3;
    std::strcpy(f.model->disc_toc_note, "Track 2 differs from the expected layout.");
    f.show();
    EXPECT_FALSE(f.driver.shows("Tracks"));
    EXPECT_FALSE(f.driver.shows("Track 2 differs"));
    // Netplay brings up the Tracks row, and the TOC note with it while disc_toc_ok is 0.
    f.model->netplay_on = 1;
    f.show();
    EXPECT_TRUE(f.driver.shows("Tracks"));
    EXPECT_TRUE(f.driver.shows("Track 2 differs"));
    f.model->disc_toc_ok = 1;
    f.show();
    EXPECT_FALSE(f.driver.shows("Track 2 differs")) << "the note only while the TOC is not ok";
}

TEST(GameSection, FileButtonLabel) {
    home_fixture f;
    make_disc_console(f);
    f.show();
    EXPECT_TRUE(f.driver.shows("Browse For Disc")) << f.driver.texts;
    EXPECT_FALSE(f.driver.shows("Disc Selection"));
    EXPECT_FALSE(f.driver.shows("Disc / SBI"));

    static const disc_set_entry one[] = {{1, nullptr, "a.cue"}};
    f.model->disc_rows = one;
    f.model->disc_count = 1;
    f.model->active_disc = 0;
    // An SBI function appends "/ SBI"; a single disc gets no number.
    f.model->sbi_fn = [](const char*, const char*, char*, int, char*, int) -> int { return 0; };
    f.show();
    EXPECT_TRUE(f.driver.shows("Browse For Disc / SBI"));
    EXPECT_FALSE(f.driver.shows("Browse For Disc 1"));
    EXPECT_FALSE(f.driver.shows("Disc Selection"));

    static const disc_set_entry two[] = {{1, nullptr, "a.cue"}, {2, nullptr, "b.cue"}};
    f.model->disc_rows = two;
    f.model->disc_count = 2;
    // With two discs the selector appears and the button names the active one: index 1 is shown as
    // "Disc 2".
    f.model->active_disc = 1;
    f.show();
    EXPECT_TRUE(f.driver.shows("Disc Selection"));
    EXPECT_TRUE(f.driver.shows("Browse For Disc 2 / SBI"));

    // A fixed selection removes both the browse button and the selector and shows an explanation
    // instead.
    f.model->selection_fixed = 1;
    f.show();
    EXPECT_FALSE(f.driver.shows("Browse For"));
    EXPECT_FALSE(f.driver.shows("Disc Selection"));
    EXPECT_TRUE(f.driver.shows("This disc was chosen")) << f.driver.texts;
}

TEST(GameSection, StatusLineAndTexts) {
    home_fixture f;
    f.width = 700.0f;
    f.model->region_label = "USA";
    std::strcpy(f.model->file_name, "game.sfc");
    std::strcpy(f.model->identity_message, "This file is not the expected dump.");
    std::strcpy(f.model->job_error, "The last job failed.");
    f.model->bios_required_name = "dsp1.bin";
    f.model->bios_feature = 1;
    f.show();
    EXPECT_TRUE(f.driver.shows("Region"));
    EXPECT_TRUE(f.driver.shows("USA"));
    EXPECT_TRUE(f.driver.shows("game.sfc"));
    EXPECT_TRUE(f.driver.shows("This file is not the expected dump."));
    EXPECT_TRUE(f.driver.shows("details")) << "the small button (its descenders are clipped)";
    EXPECT_TRUE(f.driver.shows("The last job failed."));
    EXPECT_TRUE(f.driver.shows("dsp1.bin required"));
    EXPECT_TRUE(f.driver.shows("Select it in Settings > System."));
    EXPECT_TRUE(f.driver.shows("Browse For ROM"));
    // Copy details must put something on the clipboard; the text itself is not checked.
    ASSERT_TRUE(f.driver.click("Copy details", f.draw, "game"));
    EXPECT_NE(std::string(ImGui::GetClipboardText()), "");
}

TEST(GameSection, Msu1OfferButtonsCallTheModel) {
    const std::string dir = test_temp_dir("msu1_offer");
    const std::string rom = dir + "/game.sfc";
    const std::string patch = dir + "/msu1.ips";
    write_test_file(rom, std::string(64, '\0'));
    // A small IPS-style patch file, enough for the patcher to produce an output.
    write_test_file(patch, std::string("PATCH") + std::string("\0\0\x10\0\x01Z", 6) + "EOF");
    home_fixture f;
    f.width = 700.0f;
    f.model->file_selected = 1;
    std::strcpy(f.model->file_path, rom.c_str());
    f.model->msu1_patch_offer = 1;
    f.model->msu1_patch_path = patch.c_str();
    f.show();
    EXPECT_TRUE(f.driver.shows("MSU-1 patch available"));
    EXPECT_TRUE(f.driver.shows("An MSU-1 patch exists for this game."));
    // Patch ROM writes the patched copy beside the ROM as game.msu1.sfc and sets msu1_patched.
    ASSERT_TRUE(f.driver.click("Patch ROM", f.draw, "msu1_patch_block"));
    EXPECT_EQ(f.model->msu1_patched, 1);
    EXPECT_TRUE(std::filesystem::exists(dir + "/game.msu1.sfc"));

    f.model->msu1_patch_offer = 1;
    f.model->msu1_patched = 0;
    f.show();
    // Skip clears the offer, and the block is gone on the next draw.
    ASSERT_TRUE(f.driver.click("Skip (Play Unpatched)", f.draw, "msu1_patch_block"));
    EXPECT_EQ(f.model->msu1_patch_offer, 0);
    f.show();
    EXPECT_FALSE(f.driver.shows("MSU-1 patch available"));
}

// What the Save row's last action came to shows under the row and moves
// nothing: Import and Clear stay where the pointer is, so a second Import
// clicked where the first was lands on Import.
TEST(GameSection, TheSaveRowStaysUnderThePointerWhateverItsResultLineSays) {
    home_fixture f;
    // The launcher's body in its first window size: the cover below its largest.
    f.draw = in_body(1052.0f, 638.0f, [&f] { draw_home_page(f.model.get(), &f.driver.theme, 1052.0f); });
    const std::string save = test_temp_dir("save_row_stays") + "/save.srm";
    write_test_file(save, std::string(8192, 'S'));
    f.model->region_label = "(USA)";
    std::strcpy(f.model->file_name, "game.sfc");
    f.model->has_save_path = 1;
    f.model->save_path = save.c_str();
    f.show();
    const imgui_page_driver::text_run* import = f.driver.run_of("Import");
    const imgui_page_driver::text_run* clear = f.driver.run_of("Clear");
    ASSERT_TRUE(import && clear) << f.driver.texts;
    const ImVec2 import_at = import->pos, clear_at = clear->pos;
    ImGuiWindow* game = f.driver.window("game");
    ASSERT_NE(game, nullptr);
    const ImGuiID import_id = game->GetID("Import");
    // Wrapping is measured at the game window's content width, the width the result text is laid
    // out in.
    const float width = game->ContentRegionRect.GetWidth();
    const struct {
        int lines;
        std::string text;
    } results[] = {
        {1, "Imported into save.srm."},
        {2, "Cleared. The damaged save.srm is kept as save.srm.bad."},
        {8, "Not imported: " + std::string(150, 'n') +
                ".srm is 2048 bytes; the game's battery RAM is 8192 bytes. Nothing was written."},
    };
    for (const auto& result : results) {
        SCOPED_TRACE(result.text);
        // text_copy bounds the write to save_told's size.
        text_copy(f.model->save_told, sizeof f.model->save_told, result.text.c_str());
        f.show();
        EXPECT_EQ(text_wrapped_height(result.text.c_str(), width), float(result.lines) * ImGui::GetFontSize());
        EXPECT_TRUE(f.driver.shows(result.text.substr(0, 12))) << f.driver.texts;
        EXPECT_FALSE(f.driver.window("game")->ScrollbarY) << "a scroll bar would move the buttons aside";
        ASSERT_TRUE(f.driver.run_of("Import") && f.driver.run_of("Clear"));
        EXPECT_EQ(f.driver.run_of("Import")->pos.x, import_at.x);
        EXPECT_EQ(f.driver.run_of("Import")->pos.y, import_at.y);
        EXPECT_EQ(f.driver.run_of("Clear")->pos.x, clear_at.x);
        EXPECT_EQ(f.driver.run_of("Clear")->pos.y, clear_at.y);
        // The pointer where Import was is over Import.
        ImGui::GetIO().MousePos = ImVec2(import_at.x + 4.0f, import_at.y + 4.0f);
        f.show(2);
        EXPECT_EQ(ImGui::GetHoveredID(), import_id);
        ImGui::GetIO().MousePos = ImVec2(-100.0f, -100.0f);
        const ImGuiWindow* line = f.driver.window("save_told");
        EXPECT_TRUE(line && (line->ScrollMax.y > 0.0f) == (result.lines > 2)) << "a longer line scrolls in its room";
    }
}

TEST(GameFileRequest, StartLocationAndCompletion) {
    const std::string dir = test_temp_dir("game_request");
    const std::string file = dir + "/hint.cue";
    write_test_file(file, "FILE");
    auto model = make_test_model();
    static const char* patterns[] = {"*.cue", nullptr, "*.bin"};
    picker_request request;

    // A folder in RECOMP_DISC_HINT is ignored; only a file path becomes the start folder.
    setenv("RECOMP_DISC_HINT", dir.c_str(), 1);
    // An empty title falls back to "Select game file"; the null among the three patterns is
    // dropped; the final true makes the request inline.
    game_file_request_init(&request, model.get(), "", patterns, 3, "Discs", true);
    EXPECT_EQ(request.title, "Select game file");
    EXPECT_EQ(request.patterns, (std::vector<std::string>{"*.cue", "*.bin"}));
    EXPECT_EQ(request.description, "Discs");
    EXPECT_EQ(request.start_folder, "") << "a folder hint is ignored";
    EXPECT_TRUE(request.is_inline);
    EXPECT_FALSE(request.completion);

    setenv("RECOMP_DISC_HINT", file.c_str(), 1);
    game_file_request_init(&request, model.get(), "Select Disc", patterns, 1, nullptr, false);
    EXPECT_EQ(request.start_folder, file);
    EXPECT_EQ(request.title, "Select Disc");
    unsetenv("RECOMP_DISC_HINT");

    // A cancelled pick changes nothing; a chosen one selects the file.
    game_file_chosen(model.get(), nullptr);
    EXPECT_EQ(model->file_selected, 0);
    EXPECT_EQ(model->file_path[0], 0);
    game_file_chosen(model.get(), file.c_str());
    EXPECT_EQ(model->file_selected, 1);
    EXPECT_STREQ(model->file_path, file.c_str());
    // With the variable unset, the start folder comes from the selected file.
    game_file_request_init(&request, model.get(), nullptr, nullptr, 0, nullptr, false);
    EXPECT_EQ(request.start_folder, file) << "the selected file comes first";

    // The filter: the config's list, else the profile's.
    const game_file_filter from_profile = game_file_filter_for(model.get());
    EXPECT_EQ(from_profile.count, model->profile->file_pattern_count);
    // Once the model has its own list, the filter returns that very array in place of the
    // profile's.
    model->game_file_patterns = patterns;
    model->game_file_pattern_count = 1;
    EXPECT_EQ(game_file_filter_for(model.get()).patterns, patterns);
}

TEST(HomePage, BadInputDrawsWithTheFallbackTexts) {
    home_fixture f;
    // Null texts and a null profile must draw with fallback texts; the profile is then restored
    // for the rest.
    f.model->media_noun = nullptr;
    f.model->region_label = nullptr;
    f.model->title = nullptr;
    f.model->profile = nullptr;
    f.show();
    f.model->profile = &f.profile;
    f.show();
    EXPECT_TRUE(f.driver.shows("Browse For ROM"));
    f.profile = profile_copy("psx");
    // No memory cards on a disc console, with quick mods enabled: the page must still draw and
    // show Quick Mods.
    f.profile.memcard_count = 0;
    f.model->quick_mods = 1;
    f.show();
    EXPECT_TRUE(f.driver.shows("Quick Mods"));
    // A null model must return without drawing or faulting.
    draw_home_page(nullptr, &f.driver.theme, 1000.0f);
}

}  // namespace
