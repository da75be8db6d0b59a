// The launcher's save row, described by the host: it shows and acts on the
// selected game file's own battery file, the one the game will load, and
// never on another image's save.srm.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/rom/launcher_bridge.h"
#include "launcher/core/identity/game_identity.h"
#include "launcher/core/launcher_init.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/saves/save_file_actions.h"
#include "tests/support/sha256_hex.h"
#include "tests/support/temp_working_folder.h"
#include "tests/support/test_paths.h"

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
    void TearDown() override { launcher_bridge_bind(nullptr, nullptr, 0); }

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
};

// save.srm is A's; D has its own file. The row opened on D shows D's file,
// and Clear and Import change D's file only.
TEST_F(GameBatteryFile, RowOnAnotherImageActsOnItsOwnFileOnly) {
    const std::string a_save(8192, '\x5A');
    const std::string a_backup(8192, '\x4B');
    write_test_file("saves/save.srm", a_save);
    write_test_file("saves/save.srm.bak", a_backup);
    write_test_file("saves/save.srm.owner", owner_line(a_image));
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

}  // namespace
