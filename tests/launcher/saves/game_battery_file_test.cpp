// The launcher's save row, described by the host: it shows and acts on the
// selected game file's own battery file, the one the game will load, and
// never on another image's save.srm. Import takes only a file the game
// would load, a file the game would not load is set aside as .bad (the good
// .bak stays), both actions choose the file again at the click, a file the
// launcher refuses to start has no battery file, and the row says what each
// action came to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/rom/launcher_bridge.h"
#include "launcher/core/identity/game_identity.h"
#include "launcher/core/launcher_init.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/saves/save_file_actions.h"
#include "platform/files/file_replace.h"
#include "runtime/cart/cart_load.h"
#include "tests/support/byte_runs.h"
#include "tests/support/sha256_hex.h"
#include "tests/support/temp_working_folder.h"
#include "tests/support/test_paths.h"
#include "tests/support/zip_builder.h"

namespace {

namespace fs = std::filesystem;

class GameBatteryFile : public testing::Test {
protected:
    temp_working_folder folder{"game_battery_file"};
    game_descriptor descriptor{};
    std::unique_ptr<launcher_settings> settings = std::make_unique<launcher_settings>();
    std::unique_ptr<launcher_config> config = std::make_unique<launcher_config>();
    std::unique_ptr<launcher_model> model = std::make_unique<launcher_model>();
    std::string a = folder.file("a.sfc");
    std::string d = folder.file("d.sfc");
    std::string a_image;
    std::string d_image;

    void SetUp() override {
        // Two dumps with the same 8 KiB of battery RAM; only the title differs.
        ASSERT_TRUE(read_file_bytes(test_rom_path("lorom", "frame_irq"), &a_image));
        d_image = a_image;
        a_image[0x7FC0] = 'A';
        d_image[0x7FC0] = 'D';
        write_test_file(a, a_image);
        write_test_file(d, d_image);
        fs::create_directory("saves");
        descriptor.display_name = "Mossel";
        descriptor.players = 1;
        descriptor.sram_path_text = "saves/save.srm";
        launcher_bridge_bind(&descriptor, nullptr, 0);
        launcher_describe(settings.get(), config.get(), nullptr, 0);
    }
    void TearDown() override {
        platform_replace_file_fail_at(platform_replace_step_none);
        launcher_bridge_bind(nullptr, nullptr, 0);
    }

    void open_on(const std::string& rom) {
        launcher_model_init(model.get(), settings.get(), config.get(), rom.c_str());
    }
    static std::string owner_line(const std::string& image) {
        return sha256_hex(image.data(), image.size()) + "\n";
    }
    static std::string own_file(const std::string& image) {
        return "saves/save-" + owner_line(image).substr(0, 16) + ".srm";
    }
    std::string save_path() const { return model->save_path ? model->save_path : "(null)"; }
    std::string told() const { return model->save_told; }
    // save.srm and its backup are A's, as its owner record says.
    const std::string a_save = std::string(8192, '\x5A');
    const std::string a_backup = std::string(8192, '\x4B');
    void give_a_its_save() {
        write_test_file("saves/save.srm", a_save);
        write_test_file("saves/save.srm.bak", a_backup);
        write_test_file("saves/save.srm.owner", owner_line(a_image));
    }
    // saves/ holding only save.srm and its .bak (none when empty), and the
    // row opened on A, which shows save.srm.
    void open_on_a_beside(const std::string& save, const std::string& backup) {
        fs::remove_all("saves");
        fs::create_directory("saves");
        write_test_file("saves/save.srm", save);
        if (!backup.empty()) write_test_file("saves/save.srm.bak", backup);
        open_on(a);
        EXPECT_EQ(save_path(), "saves/save.srm");
    }
    // The row's Import of import.srm, or its Clear.
    void import_or_clear(bool import) {
        if (import) launcher_save_import(model.get(), "import.srm");
        else launcher_save_delete(model.get());
    }
    static std::vector<std::string> saves_folder() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator("saves")) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// save.srm is A's; D has its own file. The row opened on D shows D's file,
// and Clear and Import change D's file only.
TEST_F(GameBatteryFile, RowOnAnotherImageActsOnItsOwnFileOnly) {
    give_a_its_save();
    write_test_file(own_file(d_image), std::string(8192, '\x0D'));

    open_on(d);
    EXPECT_EQ(save_path(), own_file(d_image));
    launcher_save_delete(model.get());
    EXPECT_STREQ(model->job_error, "");
    EXPECT_FALSE(fs::exists(own_file(d_image)));
    EXPECT_EQ(read_test_file(own_file(d_image) + ".bak"), std::string(8192, '\x0D'));
    EXPECT_EQ(save_path(), own_file(d_image)) << "still D's file, now without a save";

    write_test_file("import.srm", std::string(8192, '\x1D'));
    launcher_save_import(model.get(), "import.srm");
    EXPECT_STREQ(model->job_error, "");
    EXPECT_EQ(read_test_file(own_file(d_image)), std::string(8192, '\x1D'));

    EXPECT_EQ(read_test_file("saves/save.srm"), a_save);
    EXPECT_EQ(read_test_file("saves/save.srm.bak"), a_backup);
    EXPECT_EQ(read_test_file("saves/save.srm.owner"), owner_line(a_image));

    launcher_select_file(model.get(), a.c_str());
    EXPECT_EQ(save_path(), "saves/save.srm") << "A's row shows A's save";
    // A copier's header is not part of the image the file is named after.
    write_test_file("d.smc", std::string(512, '\0') + d_image);
    launcher_select_file(model.get(), folder.file("d.smc").c_str());
    EXPECT_EQ(save_path(), own_file(d_image));
}

// An import into a save.srm that is nobody's yet is a battery save of the
// selected image: the file and its owner record, the old file as .bak.
TEST_F(GameBatteryFile, ImportIntoAnUnownedSaveSrmRecordsTheImage) {
    write_test_file("saves/save.srm", std::string(8192, '\x01'));
    open_on(d);
    EXPECT_EQ(save_path(), "saves/save.srm");
    write_test_file("import.srm", std::string(8192, '\x1D'));
    launcher_save_import(model.get(), "import.srm");
    EXPECT_STREQ(model->job_error, "");
    EXPECT_EQ(read_test_file("saves/save.srm"), std::string(8192, '\x1D'));
    EXPECT_EQ(read_test_file("saves/save.srm.bak"), std::string(8192, '\x01'));
    EXPECT_EQ(read_test_file("saves/save.srm.owner"), owner_line(d_image));

    launcher_select_file(model.get(), a.c_str());
    EXPECT_EQ(save_path(), own_file(a_image)) << "save.srm is D's now";
    launcher_save_import(model.get(), "import.srm");
    EXPECT_EQ(read_test_file(own_file(a_image)), std::string(8192, '\x1D'));
    EXPECT_EQ(read_test_file("saves/save.srm.owner"), owner_line(d_image));
}

// Without a game file that has battery RAM there is no battery file to show
// or to act on, least of all save.srm.
TEST_F(GameBatteryFile, NoBatteryFileWithoutAGameFileThatHasOne) {
    write_test_file("saves/save.srm", std::string(8192, '\x5A'));
    for (const std::string& rom : {std::string(), test_rom_path("bridge", "bridge"), folder.file("missing.sfc")}) {
        SCOPED_TRACE(rom);
        open_on(rom);
        EXPECT_EQ(save_path(), "");
        launcher_save_delete(model.get());
        write_test_file("import.srm", std::string(8192, '\x1D'));
        launcher_save_import(model.get(), "import.srm");
        EXPECT_EQ(read_test_file("saves/save.srm"), std::string(8192, '\x5A'));
        EXPECT_FALSE(fs::exists("saves/save.srm.bak"));
    }
}

// A 2 KiB file imported twice over the game's 8 KiB save: the game would
// not load it, so it is refused each time, naming both sizes, and the save
// and its backup stay on disk.
TEST_F(GameBatteryFile, AnImportOfAnotherSizeIsRefusedAndWritesNothing) {
    give_a_its_save();
    write_test_file("small.srm", std::string(2048, '\x02'));
    open_on(a);
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        launcher_save_import(model.get(), "small.srm");
        EXPECT_EQ(told(), "Not imported: small.srm is 2048 bytes; this game's save is 8192 bytes.");
        EXPECT_EQ(model->save_told_warns, 1);
        EXPECT_EQ(byte_runs(read_test_file("saves/save.srm")), byte_runs(a_save));
        EXPECT_EQ(byte_runs(read_test_file("saves/save.srm.bak")), byte_runs(a_backup));
    }
    EXPECT_EQ(saves_folder(), (std::vector<std::string>{"save.srm", "save.srm.bak", "save.srm.owner"}));
}

// save.srm cut short (or of another size) beside a good .bak: the game
// would load the .bak, so Import and Clear keep the damaged file as .bad
// and leave the .bak, the player's last good save, as it is.
TEST_F(GameBatteryFile, ImportAndClearOverADamagedSaveKeepTheGoodBackup) {
    const std::string good(8192, '\x4B');
    write_test_file("import.srm", std::string(8192, '\x1D'));
    for (const bool import : {true, false}) {
        SCOPED_TRACE(import ? "Import" : "Clear");
        open_on_a_beside(std::string(100, '\x01'), good);
        import_or_clear(import);
        EXPECT_EQ(byte_runs(read_test_file("saves/save.srm.bak")), byte_runs(good));
        EXPECT_EQ(byte_runs(read_test_file("saves/save.srm.bad")), byte_runs(std::string(100, '\x01')));
        if (import) {
            EXPECT_EQ(byte_runs(read_test_file("saves/save.srm")), byte_runs(std::string(8192, '\x1D')));
            EXPECT_EQ(told(), "Imported into save.srm. The damaged file it replaced is kept as save.srm.bad.");
        } else {
            EXPECT_FALSE(fs::exists("saves/save.srm"));
            EXPECT_EQ(told(), "Cleared. The damaged save.srm is kept as save.srm.bad.");
        }
        EXPECT_EQ(model->save_told_warns, 0);
    }
}

// The launcher opened on A while save.srm was nobody's and fitted A; then
// another copy of the program ran D, which took save.srm. Clear and Import
// choose the file again: it is A's own file now, so they touch nothing, and
// the row shows that file.
TEST_F(GameBatteryFile, ClearAndImportChooseTheFileAgainAtTheClick) {
    const std::string d_save(8192, '\x0D');
    const std::string d_backup(8192, '\x0B');
    write_test_file("import.srm", std::string(8192, '\x1A'));
    for (const bool import : {false, true}) {
        SCOPED_TRACE(import ? "Import" : "Clear");
        open_on_a_beside(std::string(8192, '\x01'), "");
        write_test_file("saves/save.srm.owner", owner_line(d_image));
        write_test_file("saves/save.srm", d_save);
        write_test_file("saves/save.srm.bak", d_backup);
        import_or_clear(import);
        EXPECT_EQ(byte_runs(read_test_file("saves/save.srm")), byte_runs(d_save));
        EXPECT_EQ(byte_runs(read_test_file("saves/save.srm.bak")), byte_runs(d_backup));
        EXPECT_EQ(read_test_file("saves/save.srm.owner"), owner_line(d_image));
        EXPECT_FALSE(fs::exists(own_file(a_image))) << "nothing written where the row did not point";
        EXPECT_EQ(save_path(), own_file(a_image)) << "the row shows the file chosen now";
        EXPECT_EQ(told(), "Nothing done: the save file changed since it was shown (now " +
                              own_file(a_image).substr(6) + ").");
        EXPECT_EQ(model->save_told_warns, 1);
    }
}

// A stored ZIP of A laid out so that its bytes still read as A's cartridge
// (battery RAM and all): the launcher shows "Archive, not a ROM" and never
// starts it, so it has no battery file, neither in the row nor from the
// host at the click, and nothing is written in saves/.
TEST_F(GameBatteryFile, AnArchiveHasNoBatteryFile) {
    zip_build_archive archive;
    const std::string inner = "a.sfc";
    archive.entries.push_back(zip_stored(inner, a_image.substr(30 + inner.size())));
    const std::vector<uint8_t> zip = build_zip(archive);
    cart_image_plan plan;
    ASSERT_TRUE(cart_plan_image(zip.data(), int32_t(zip.size()), &plan));
    ASSERT_EQ(plan.sram_size, 8192u) << "the archive's bytes read as a battery cartridge";
    const std::string path = folder.file("a.zip");
    write_test_file(path, std::string(zip.begin(), zip.end()));
    write_test_file("import.srm", std::string(8192, '\x1A'));

    open_on(path);
    EXPECT_EQ(model->identity, identity_archive);
    EXPECT_EQ(save_path(), "");
    launcher_save_import(model.get(), "import.srm");
    launcher_save_delete(model.get());
    EXPECT_EQ(saves_folder(), std::vector<std::string>{});

    // A row drawn before the file turned into an archive still gets nothing.
    const battery_file_ops* host = config->battery_files;
    char written[512] = {};
    char said[256] = {};
    EXPECT_EQ(host->file_of(path.c_str(), written, int(sizeof written)), 0);
    EXPECT_EQ(host->import(path.c_str(), "saves/save.srm", "import.srm", said, int(sizeof said)),
              battery_action_refused);
    EXPECT_STREQ(said, "This game file has no save file (Archive, not a ROM).");
    EXPECT_EQ(host->clear(path.c_str(), "saves/save.srm", said, int(sizeof said)), battery_action_refused);
    EXPECT_EQ(saves_folder(), std::vector<std::string>{});
}

// Each action leaves a sentence in the row: imported, cleared, refused, or
// failed with the reason. A new selection starts without one.
TEST_F(GameBatteryFile, TheRowSaysWhatEachActionCameTo) {
    write_test_file("import.srm", std::string(8192, '\x1A'));
    open_on(a);
    EXPECT_EQ(told(), "");
    launcher_save_import(model.get(), "import.srm");
    EXPECT_EQ(told(), "Imported into save.srm.");
    EXPECT_EQ(model->save_told_warns, 0);
    launcher_save_delete(model.get());
    EXPECT_EQ(told(), "Cleared. The save is kept as save.srm.bak.");
    EXPECT_EQ(model->save_told_warns, 0);
    launcher_save_delete(model.get());
    EXPECT_EQ(told(), "No save to clear.");
    EXPECT_EQ(model->save_told_warns, 1);

    launcher_save_import(model.get(), "missing.srm");
    EXPECT_EQ(told(), "Not imported: missing.srm cannot be found.");
    platform_replace_file_fail_at(platform_replace_step_rename);
    launcher_save_import(model.get(), "import.srm");
    platform_replace_file_fail_at(platform_replace_step_none);
    EXPECT_EQ(told().rfind("Import failed: ", 0), 0u) << told();
    EXPECT_GT(told().size(), std::string("Import failed: .").size()) << "with the reason";
    EXPECT_EQ(model->save_told_warns, 1);
    EXPECT_FALSE(fs::exists("saves/save.srm"));

    launcher_select_file(model.get(), d.c_str());
    EXPECT_EQ(told(), "");
}

}  // namespace
