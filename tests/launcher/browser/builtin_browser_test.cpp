/*
 * Tests the built-in file browser that serves picker requests. builtin_picker_open fills the
 * global builtin_picker state from a request, and builtin_picker_list reads a folder into entries.
 * draw_builtin_browser and draw_builtin_picker_modal draw that state with ImGui, and
 * builtin_picker_finish passes the result to the request's completion. UI tests drive frames and
 * clicks through imgui_page_driver and watch the completion through completion_record. Because the
 * state is global, the fixture resets it before and after each test.
 */
#include "launcher/shell/browser/builtin_browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/launcher/model_fixture.h"
#include "tests/launcher/pickers/completion_record.h"
#include "tests/launcher/pickers/fake_dialogs.h"
#include "tests/support/imgui_page_driver.h"
#include "tests/support/temp_working_folder.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace {

struct browser_test : ::testing::Test {
    std::string root = test_temp_dir("builtin_browser");
    // A pending completion may point into a finished test: dropped, not called.
    void SetUp() override { builtin_picker = builtin_picker_state{}; }
    void TearDown() override { builtin_picker = builtin_picker_state{}; }
    // Creates a file holding "x" at a path relative to root, making its parent folders first.
    void touch(const std::string& relative) {
        fs::create_directories(fs::path(root + "/" + relative).parent_path());
        write_test_file(root + "/" + relative, "x");
    }
    void folder(const std::string& relative) { fs::create_directories(root + "/" + relative); }
};

// Builds a request. With a record, the completion is the record's function. Without one it is left
// as picker_request sets it, for tests that only look at the state after opening.
picker_request browser_request(int mode, const std::string& start, completion_record* record,
                               std::vector<std::string> patterns = {}) {
    picker_request r;
    r.mode = mode;
    r.start_folder = start;
    r.patterns = std::move(patterns);
    if (record) r.completion = record->fn();
    return r;
}

// Reduces entries to file names, with "/" in front of folders, so a listing's order and kinds
// compare as one vector.
std::vector<std::string> entry_names(const std::vector<builtin_picker_entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back((e.is_folder ? "/" : "") + fs::path(e.path).filename().string());
    return out;
}

// In every mode, a start path naming a file opens that file's folder. Open and save modes also
// preselect the file, folder mode leaves the file field empty, and the title follows the mode.
TEST_F(browser_test, StartFileIsPreselectedInItsFolder) {
    touch("games/Game.sfc");
    for (int mode : {picker_mode_open, picker_mode_save, picker_mode_folder}) {
        builtin_picker_open(nullptr, browser_request(mode, root + "/games/Game.sfc", nullptr));
        EXPECT_EQ(std::string(builtin_picker.folder), root + "/games") << mode;
        EXPECT_EQ(std::string(builtin_picker.file), mode == picker_mode_folder ? "" : root + "/games/Game.sfc")
            << mode;
        EXPECT_STREQ(builtin_picker.title, mode == picker_mode_folder ? "Select folder"
                                           : mode == picker_mode_save ? "Save file"
                                                                      : "Select file");
    }
}

// Shows how picker_start_folder chooses. With nothing set it uses the current folder. Then HOME
// applies, then the folder of RECOMP_APPIMAGE_PATH overrides it, then the model's selected file
// overrides that. An explicit start folder wins over all of them. A start folder that does not
// exist falls back to the current folder.
TEST_F(browser_test, StartFolderRules) {
    touch("game/rom.sfc");
    folder("app");
    folder("home");
    auto model = make_test_model();
    scoped_vars vars;
    vars.set("RECOMP_APPIMAGE_PATH", std::nullopt);
    vars.set("HOME", std::nullopt);
    {
        // A temporary working folder gives the current folder a known, separate value.
        temp_working_folder here("browser_cwd");
        EXPECT_EQ(picker_start_folder(model.get(), ""), fs::current_path().string()) << "nothing set: current folder";
        builtin_picker_open(model.get(), browser_request(picker_mode_open, root + "/missing", nullptr));
        EXPECT_EQ(std::string(builtin_picker.folder), fs::current_path().string());
    }
    vars.set("HOME", root + "/home");
    EXPECT_EQ(picker_start_folder(model.get(), ""), root + "/home");
    vars.set("RECOMP_APPIMAGE_PATH", root + "/app/Game.AppImage");
    EXPECT_EQ(picker_start_folder(model.get(), ""), root + "/app");
    std::snprintf(model->file_path, sizeof model->file_path, "%s/game/rom.sfc", root.c_str());
    EXPECT_EQ(picker_start_folder(model.get(), ""), root + "/game/rom.sfc");
    EXPECT_EQ(picker_start_folder(model.get(), root + "/home"), root + "/home");
    builtin_picker_open(model.get(), browser_request(picker_mode_open, "", nullptr));
    EXPECT_EQ(std::string(builtin_picker.file), root + "/game/rom.sfc") << "the selected game is preselected";
}

// Folders come first and then files, each sorted without regard to case. Patterns also match
// without regard to case, and the two-part "*.tar.gz" matches "Archive.TAR.GZ". Folder mode lists
// folders only, and a missing folder makes the listing return false.
TEST_F(browser_test, FoldersFirstCaseInsensitiveAndFiltered) {
    touch("b.sfc");
    touch("A.sfc");
    touch("c.txt");
    touch("Archive.TAR.GZ");
    folder("zeta");
    folder("Beta");
    std::vector<builtin_picker_entry> entries;
    builtin_picker_open(nullptr, browser_request(picker_mode_open, root, nullptr, {"*.SFC", "*.tar.gz"}));
    ASSERT_TRUE(builtin_picker_list(root, picker_mode_open, &entries));
    EXPECT_EQ(entry_names(entries), (std::vector<std::string>{"/Beta", "/zeta", "A.sfc", "Archive.TAR.GZ", "b.sfc"}));
    ASSERT_TRUE(builtin_picker_list(root, picker_mode_folder, &entries));
    EXPECT_EQ(entry_names(entries), (std::vector<std::string>{"/Beta", "/zeta"}));
    EXPECT_FALSE(builtin_picker_list(root + "/none", picker_mode_open, &entries));
}

// A dangling symbolic link is left out, and a name whose bytes are not valid UTF-8 is kept and
// listed last. The second half clicks that entry by its ImGui ID, which is the name, "##" and the
// full path. It then checks that the completion gets the bytes unchanged.
TEST_F(browser_test, BrokenLinksAndOddNamesDoNotEndTheListing) {
    touch("a.sfc");
    touch("z.sfc");
    const std::string odd = root + "/\xff\xfe name.sfc";
    write_test_file(odd, "x");
    ASSERT_EQ(symlink((root + "/gone").c_str(), (root + "/m-broken").c_str()), 0);
    std::vector<builtin_picker_entry> entries;
    ASSERT_TRUE(builtin_picker_list(root, picker_mode_open, &entries));
    EXPECT_EQ(entry_names(entries), (std::vector<std::string>{"a.sfc", "z.sfc", "\xff\xfe name.sfc"}));

    imgui_page_driver ui;
    completion_record record;
    builtin_picker_open(nullptr, browser_request(picker_mode_open, root, &record));
    auto draw = [&] { draw_builtin_browser(&ui.theme, false); };
    ui.frames(2, draw);
    ASSERT_TRUE(ui.click(("\xff\xfe name.sfc##" + odd).c_str(), draw, "##builtin_picker_entries"));
    EXPECT_EQ(std::string(builtin_picker.file), odd);
    ui.click("###builtin_picker_confirm", draw);
    EXPECT_EQ(record.path, odd) << "the name's bytes reach the completion unchanged";
}

// Mode 0 makes the folder unreadable to a user other than root. Entering it still makes it the
// current folder and shows the error. The mode is restored before the checks.
TEST_F(browser_test, UnreadableFolderShowsTheError) {
    if (geteuid() == 0) GTEST_SKIP() << "running as root: every folder is readable";
    folder("locked");
    chmod((root + "/locked").c_str(), 0);
    imgui_page_driver ui;
    builtin_picker_open(nullptr, browser_request(picker_mode_open, root, nullptr));
    auto draw = [&] { draw_builtin_browser(&ui.theme, false); };
    ui.frames(2, draw);
    ui.click(("[Folder] locked##" + root + "/locked").c_str(), draw, "##builtin_picker_entries");
    ui.frame(draw);
    chmod((root + "/locked").c_str(), 0755);
    EXPECT_EQ(std::string(builtin_picker.folder), root + "/locked");
    EXPECT_TRUE(ui.shows("Unable to open this folder.")) << ui.texts;
}

// In folder mode, entering sub lists no files. Confirm then passes the current folder, not an
// entry, to the completion.
TEST_F(browser_test, FolderModeShowsNoFilesAndUsesTheFolder) {
    touch("sub/file.txt");
    imgui_page_driver ui;
    completion_record record;
    builtin_picker_open(nullptr, browser_request(picker_mode_folder, root, &record));
    auto draw = [&] { draw_builtin_browser(&ui.theme, false); };
    ui.frames(2, draw);
    EXPECT_TRUE(ui.shows("[Folder] sub"));
    ui.click(("[Folder] sub##" + root + "/sub").c_str(), draw, "##builtin_picker_entries");
    ui.frame(draw);
    EXPECT_FALSE(ui.shows("file.txt")) << ui.texts;
    EXPECT_TRUE(ui.shows("Use this folder"));
    ui.click("###builtin_picker_confirm", draw);
    EXPECT_EQ(record.path, root + "/sub");
}

// Saving onto an existing file takes two confirms: the first only warns and relabels the button
// Overwrite, and the second completes. Editing the name clears overwrite_confirmed, so returning
// to the same name must warn again.
TEST_F(browser_test, SaveOverExistingTakesTwoPressesAndAnEditRearms) {
    touch("slot.srm");
    imgui_page_driver ui;
    completion_record record;
    builtin_picker_open(nullptr, browser_request(picker_mode_save, root + "/slot.srm", &record));
    auto draw = [&] { draw_builtin_browser(&ui.theme, false); };
    ui.frames(2, draw);
    EXPECT_TRUE(ui.shows("Save here"));
    ui.click("###builtin_picker_confirm", draw);
    ui.frame(draw);
    EXPECT_EQ(record.calls, 0);
    EXPECT_TRUE(ui.shows("That file already exists. Press Overwrite to replace it.")) << ui.texts;
    EXPECT_TRUE(ui.shows("Overwrite"));

    // Typing in the name field takes the warning back.
    ui.click("##builtin_picker_selected", draw);
    ImGui::GetIO().AddInputCharacter('m');
    ui.frame(draw);
    EXPECT_FALSE(builtin_picker.overwrite_confirmed);
    EXPECT_STREQ(builtin_picker.file, "m") << "a field activated from the keyboard has its text selected";
    ImGui::ClearActiveID();
    // Back to the existing name: one press warns again, the second finishes.
    std::snprintf(builtin_picker.file, sizeof builtin_picker.file, "slot.srm");
    ui.click("###builtin_picker_confirm", draw);
    EXPECT_EQ(record.calls, 0);
    ui.click("###builtin_picker_confirm", draw);
    EXPECT_EQ(record.path, root + "/slot.srm") << "a relative name is joined to the folder";
}

// Each typed name goes straight into the file field, and confirm must show its error without
// calling the completion. An empty name and one ending in "/" both lack a file name. A relative
// name whose folder is missing under root is refused.
TEST_F(browser_test, SaveRefusals) {
    imgui_page_driver ui;
    completion_record record;
    builtin_picker_open(nullptr, browser_request(picker_mode_save, root, &record));
    auto draw = [&] { draw_builtin_browser(&ui.theme, false); };
    ui.frames(2, draw);
    const struct {
        const char* typed;
        const char* error;
    } cases[] = {{"", "Type a file name to save as."},
                 {"dir/", "Type a file name to save as."},
                 {"nowhere/x.srm", "That folder does not exist."}};
    for (const auto& c : cases) {
        std::snprintf(builtin_picker.file, sizeof builtin_picker.file, "%s", c.typed);
        ui.frame(draw);
        ui.click("###builtin_picker_confirm", draw);
        ui.frame(draw);
        EXPECT_TRUE(ui.shows(c.error)) << c.typed << "\n" << ui.texts;
    }
    EXPECT_EQ(record.calls, 0);
}

// Open mode needs an existing file that matches the patterns. notes.txt exists but fails "*.sfc",
// so the error names the request's description. Cancel then calls the completion once with a null
// path.
TEST_F(browser_test, OpenNeedsAnExistingMatchingFile) {
    touch("notes.txt");
    imgui_page_driver ui;
    completion_record record;
    picker_request r = browser_request(picker_mode_open, root + "/notes.txt", &record, {"*.sfc"});
    r.description = "SNES ROMs";
    builtin_picker_open(nullptr, std::move(r));
    auto draw = [&] { draw_builtin_browser(&ui.theme, false); };
    ui.frames(2, draw);
    EXPECT_TRUE(ui.shows("Showing: SNES ROMs"));
    ui.click("###builtin_picker_confirm", draw);
    ui.frame(draw);
    EXPECT_TRUE(ui.shows("Select an existing file matching: SNES ROMs")) << ui.texts;
    EXPECT_EQ(record.calls, 0);
    ui.click("Cancel", draw);
    EXPECT_EQ(record.calls, 1);
    EXPECT_FALSE(record.path);
}

// Typing a missing folder into the path field and pressing Enter moves to it, shows the not-found
// error and lists nothing. No second error for an unreadable folder is added.
TEST_F(browser_test, TypedMissingFolderErrsAndListsNothing) {
    touch("a.sfc");
    imgui_page_driver ui;
    builtin_picker_open(nullptr, browser_request(picker_mode_open, root, nullptr));
    auto draw = [&] { draw_builtin_browser(&ui.theme, false); };
    ui.frames(2, draw);
    EXPECT_TRUE(ui.shows("a.sfc"));
    ui.click("##builtin_picker_directory", draw);
    for (char c : root + "/nope") ImGui::GetIO().AddInputCharacter(c);
    ui.frame(draw);
    ImGuiIO& io = ImGui::GetIO();
    // Enter is held for one frame and released on the next, so it reads as a single press.
    io.KeysDown[ImGuiKey_Enter] = true;
    ui.frame(draw);
    io.KeysDown[ImGuiKey_Enter] = false;
    ui.frame(draw);
    EXPECT_EQ(std::string(builtin_picker.folder), root + "/nope");
    EXPECT_TRUE(ui.shows("That folder does not exist or cannot be opened.")) << ui.texts;
    EXPECT_FALSE(ui.shows("a.sfc"));
    EXPECT_FALSE(ui.shows("Unable to open this folder.")) << "the first error stays";
}

// Up replaces the current folder with its parent.
TEST_F(browser_test, UpGoesToTheParent) {
    folder("deep/er");
    imgui_page_driver ui;
    builtin_picker_open(nullptr, browser_request(picker_mode_folder, root + "/deep/er", nullptr));
    auto draw = [&] { draw_builtin_browser(&ui.theme, false); };
    ui.frames(2, draw);
    ui.click("Up", draw);
    EXPECT_EQ(std::string(builtin_picker.folder), root + "/deep");
}

// builtin_picker_finish resets the shared state before calling the completion, so the completion
// sees defaults: closed, title "Select file", no patterns, no completion. A request the completion
// opens is still open after finish returns.
TEST_F(browser_test, StateIsResetBeforeTheCompletion) {
    bool reset_seen = false;
    picker_request r = browser_request(picker_mode_save, root, nullptr, {"*.srm"});
    r.title = "Export";
    r.completion = [&](const char*) {
        reset_seen = !builtin_picker.open && std::string(builtin_picker.title) == "Select file" &&
                     builtin_picker.patterns.empty() && !builtin_picker.completion;
        // A completion may open the next request at once.
        builtin_picker_open(nullptr, browser_request(picker_mode_open, root, nullptr));
    };
    builtin_picker_open(nullptr, std::move(r));
    builtin_picker_finish("/x");
    EXPECT_TRUE(reset_seen);
    EXPECT_TRUE(builtin_picker.open);
}

// Opening a second request drops the first one's completion without calling it, so finish calls
// only the second.
TEST_F(browser_test, NewRequestReplacesTheOldWithoutCallingIt) {
    completion_record first, second;
    builtin_picker_open(nullptr, browser_request(picker_mode_open, root, &first));
    builtin_picker_open(nullptr, browser_request(picker_mode_folder, root, &second));
    builtin_picker_finish(nullptr);
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
}

// An inline request draws nothing from draw_builtin_picker_modal, since the page draws it. A
// request that is not inline opens the popup, and Cancel inside the popup completes once and
// closes it.
TEST_F(browser_test, ModalOpensWhileNotInlineAndClosesOnCancel) {
    imgui_page_driver ui;
    completion_record record;
    bool popup_open = false;
    auto draw = [&] {
        draw_builtin_picker_modal(&ui.theme);
        popup_open = ImGui::IsPopupOpen("##builtin_picker_modal");
    };
    picker_request inline_request = browser_request(picker_mode_open, root, &record);
    inline_request.is_inline = true;
    builtin_picker_open(nullptr, std::move(inline_request));
    ui.frame(draw);
    EXPECT_FALSE(ui.shows("Built-in browser")) << "an inline browser is the page's to draw";
    builtin_picker_open(nullptr, browser_request(picker_mode_open, root, &record));
    ui.frames(2, draw);
    EXPECT_TRUE(ui.shows("Built-in browser (no desktop file-picker service required)")) << ui.texts;
    EXPECT_TRUE(popup_open);
    ui.click("Cancel", draw, "##builtin_picker_modal");
    ui.frame(draw);
    EXPECT_EQ(record.calls, 1);
    EXPECT_FALSE(popup_open);
}

}  // namespace
