// The built program run headless on every shared test ROM: each run must end
// with "RUN_FRAMES reached" and a 256x224 screenshot, which is compared with
// the ROM's expected screen. ROMs known not to match yet are listed, with the
// reason, in desktop_screen_mismatches.txt; the list is checked both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/screen_compare.h"
#include "tests/support/test_paths.h"

namespace {

// Frames each ROM runs before the program ends. The same number is passed as the screenshot frame,
// so the picture is taken on the last frame run.
constexpr int settle_frames = 120;
// The sound CPU tests show one table per instruction form, about a second
// each, and end on the expected one.
constexpr int spc700_settle_frames = 1800;

// Reads the mismatch list into a map from ROM name to reason. Blank lines and lines starting with
// '#' are skipped. A missing file fails the stream, so the loop ends at once, the list is empty,
// and every differing screen then fails.
std::map<std::string, std::string> known_mismatches() {
    std::map<std::string, std::string> list;
    // The list sits beside this file.
    std::ifstream in(test_source_path("host/app/desktop_screen_mismatches.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t colon = line.find(':');
        const std::string name = line.substr(0, colon);
        // Without a colon, substr(0, npos) keeps the whole line as the name and the reason is
        // empty. With one, the reason keeps everything after the colon, leading space included. A
        // name listed twice keeps its last reason.
        list[name] = colon == std::string::npos ? "" : line.substr(colon + 1);
    }
    return list;
}

// Rewrites t.ini in dir on each call, with the general and sound settings that every run in this
// test shares.
std::string write_headless_config(const std::string& dir) {
    const std::string path = dir + "/t.ini";
    std::ofstream(path) << "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n";
    return path;
}

}  // namespace

TEST(DesktopRunE2E, every_shared_rom_matches_its_screen_or_is_listed) {
    REQUIRE_SHARED_TESTROMS();
    const std::string program = desktop_program_path();
    ASSERT_FALSE(program.empty()) << "build the mossel3 target first";
    const std::string dir = test_temp_dir("desktop_run_e2e");
    const std::string config = write_headless_config(dir);
    const std::map<std::string, std::string> listed = known_mismatches();
    // Collects names that had both a screenshot and an expected screen, so the last loop can find
    // listed names that were never compared.
    std::set<std::string> seen;

    std::vector<std::filesystem::path> roms;
    // Looks at any depth under the shared ROM folder. The sort fixes the order of the runs and of
    // the table rows, since directory iteration order is unspecified.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(shared_testrom_path("")))
        if (entry.path().extension() == ".sfc") roms.push_back(entry.path());
    std::sort(roms.begin(), roms.end());
    ASSERT_FALSE(roms.empty());

    std::ostringstream table;
    table << "ROM                              run   screen\n";
    for (const auto& rom : roms) {
        // For example, .../ppu/HelloWorld.sfc becomes "ppu/HelloWorld", the form the mismatch list
        // uses.
        const std::string name = rom.parent_path().filename().string() + "/" + rom.stem().string();
        std::filesystem::path png = rom;
        // The expected screen is a .png with the ROM's stem beside it. A ROM without one is still
        // run, but it is only checked for a clean run and a screenshot.
        png.replace_extension(".png");
        const bool has_png = std::filesystem::exists(png);
        const std::string shot = dir + "/" + rom.stem().string() + ".ppm";
        // ROMs in a folder named spc700 run 1800 frames, all others 120.
        const int frames = rom.parent_path().filename() == "spc700" ? spc700_settle_frames : settle_frames;
        // Removes a screenshot left from an earlier run, so a run that writes none cannot pass on
        // an old file.
        std::filesystem::remove(shot);
        const program_result run = desktop_program_run(
            {"--config", config, "--no-launcher", rom.string()},
            {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"},
             {"OSTREL_RUN_FRAMES", std::to_string(frames)}, {"OSTREL_SCREENSHOT", shot},
             {"OSTREL_SCREENSHOT_FRAME", std::to_string(frames)}});
        // A zero exit alone is not enough: the marker shows the run went as far as the frame count
        // rather than ending early.
        const bool run_ok = run.exit_code == 0 && run.err.find("RUN_FRAMES reached") != std::string::npos;
        EXPECT_TRUE(run_ok) << name << " exit " << run.exit_code << "\n" << run.err;
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;
        const bool shot_ok = ppm_read(shot, &width, &height, &pixels) && width == 256 && height == 224;
        EXPECT_TRUE(shot_ok) << name << ": no 256x224 screenshot";
        std::string verdict = "no screen";
        // Only this branch adds to seen. A listed ROM whose screenshot is missing or the wrong
        // size therefore also fails the final check.
        if (shot_ok && has_png) {
            seen.insert(name);
            const screen_compare_result compare =
                screen_compare_png(pixels.data(), width, height, width, png.string(), "desktop_" + rom.stem().string());
            const bool is_listed = listed.count(name) != 0;
            verdict = compare.ok ? "match" : "differs (" + std::to_string(compare.mismatched) + " px)";
            // Both directions fail: a listed ROM that now matches, and an unlisted one that
            // differs. A listed ROM that differs passes, and its row is marked.
            if (compare.ok && is_listed)
                ADD_FAILURE() << name << " matches now: remove it from desktop_screen_mismatches.txt";
            if (!compare.ok && !is_listed)
                ADD_FAILURE() << name << " no longer matches its screen: " << compare.message;
            if (is_listed) verdict += " [listed]";
        }
        // snprintf cuts a row that would pass 159 characters, and the name column is padded to 32.
        char row[160];
        std::snprintf(row, sizeof row, "%-32s %-5s %s\n", name.c_str(), run_ok ? "ok" : "FAIL", verdict.c_str());
        table << row;
    }
    // Catches a listed name that was never compared, such as a misspelt name or a ROM without an
    // expected screen.
    for (const auto& [name, reason] : listed)
        EXPECT_TRUE(seen.count(name) != 0) << name << " is listed but has no screen to compare";
    // The table is printed once, after all ROMs, whatever failed.
    std::printf("%s", table.str().c_str());
}
