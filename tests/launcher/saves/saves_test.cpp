// Game passwords in the save file or a text file, and the save file's
// delete and import actions with their backups and what they tell the row.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/core/saves/game_password.h"
#include "launcher/core/saves/save_file_actions.h"
#include "platform/files/file_replace.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder and model. The model is given c_str() pointers into save
// and text, so those strings must stay unchanged while the model uses them.
class Saves : public testing::Test {
protected:
    std::string folder = test_temp_dir("saves");
    std::string save = folder + "/game.srm";
    std::string text = folder + "/password.txt";
    std::unique_ptr<launcher_model> model = make_test_model();

    // Resets the injected failure so a step set to fail in one test cannot leak into the next.
    void TearDown() override { platform_replace_file_fail_at(platform_replace_step_none); }
    // Points the password at a record at offset inside save; with size 0 a missing file is created
    // at 2048 bytes, as the next tests show.
    void use_save_file(int32_t size, int32_t offset) {
        model->password_save_path = save.c_str();
        model->password_save_size = size;
        model->password_offset = offset;
    }
};

struct password_case {
    const char* typed;
    const char* stored;  // "" when nothing is stored
};

// Spaces, tabs, line ends and dashes are dropped and twelve digits are stored in dashed groups of
// four. Two inputs that differ from the first only in the last digit are refused, so that digit is
// checked. Too few or too many digits, or a letter, store nothing.
const password_case password_cases[] = {
    {"1234-5678-1234", "1234-5678-1234"},
    {"123456781234", "1234-5678-1234"},
    {" 8888\t8888\r\n1111 ", "8888-8888-1111"},
    {"1234-5678-1239", ""},
    {"1234-5678-1230", ""},
    {"1234-5678-123", ""},
    {"1234-5678-12345", ""},
    {"1234-5678-123a", ""},
    {"", ""},
};

TEST_F(Saves, PasswordDigitsTable) {
    use_save_file(0, 0x100);
    for (const password_case& c : password_cases) {
        // Removed each round so the existence check below sees only what this case wrote; a
        // refused input must create no file.
        fs::remove(save);
        launcher_password_set(model.get(), c.typed);
        launcher_password_load(model.get());
        EXPECT_STREQ(model->password_text, c.stored) << c.typed;
        EXPECT_EQ(fs::exists(save), c.stored[0] != 0) << c.typed;
    }
}

TEST_F(Saves, MissingSaveFileIsCreatedWithZerosAndTheRecord) {
    use_save_file(0, 0x7E0);
    launcher_password_set(model.get(), "1234-5678-8765");
    std::string bytes = read_test_file(save);
    ASSERT_EQ(bytes.size(), 2048u);
    EXPECT_EQ(bytes.substr(0, 0x7E0), std::string(0x7E0, '\0'));
    // Nine bytes of tag and version start at 0x7E0, then twelve digit bytes at 0x7E9 to 0x7F4. The
    // byte at 0x7F5 is left unchecked, and the ten zero bytes from 0x7F6 reach the end at 0x800,
    // which is 2048.
    EXPECT_EQ(bytes.substr(0x7E0, 9), std::string("JQXPASS\0\x01", 9));
    EXPECT_EQ(bytes.substr(0x7E9, 12), std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x08\x07\x06\x05", 12));
    EXPECT_EQ(bytes.substr(0x7F6), std::string(10, '\0'));
    EXPECT_STREQ(model->password_text, "1234-5678-8765") << "set loads the stored password";

    // A record past the given size grows the file to hold it; a longer file
    // keeps its bytes.
    fs::remove(save);
    use_save_file(16, 100);
    // The record is 22 bytes, so at offset 100 the file grows to 122 even though the size given is
    // 16.
    launcher_password_set(model.get(), "111111111111");
    EXPECT_EQ(read_test_file(save).size(), 122u);
    write_test_file(save, std::string(4096, 'k'));
    use_save_file(0, 0);
    launcher_password_set(model.get(), "222222222222");
    bytes = read_test_file(save);
    ASSERT_EQ(bytes.size(), 4096u);
    // At offset 0 the 22-byte record overwrites only the first 22 bytes; the other 4074 stay 'k'.
    EXPECT_EQ(bytes.substr(22), std::string(4096 - 22, 'k'));
    EXPECT_STREQ(model->password_text, "2222-2222-2222");
}

TEST_F(Saves, DamagedRecordsLoadAsEmpty) {
    use_save_file(0, 8);
    launcher_password_set(model.get(), "1234-5678-1234");
    const std::string good = read_test_file(save);
    struct damage {
        const char* name;
        size_t at;  // in the record
        char value;
    } damages[] = {{"version 2", 8, 2}, {"check byte", 21, 0}, {"tag", 0, 'j'}, {"digit 9", 9, 9}, {"digit 0", 20, 0}};
    for (const damage& d : damages) {
        std::string bytes = good;
        // If the byte already holds the damage value, value+1 is written instead, so the byte
        // always changes.
        bytes[8 + d.at] = bytes[8 + d.at] == d.value ? char(d.value + 1) : d.value;
        write_test_file(save, bytes);
        // A stale value proves that load clears the text on a bad record rather than leaving it.
        std::strcpy(model->password_text, "stale");
        launcher_password_load(model.get());
        EXPECT_STREQ(model->password_text, "") << d.name;
    }
    // Cut to 29 bytes, the file ends just before the check byte.
    write_test_file(save, good.substr(0, 8 + 21));
    launcher_password_load(model.get());
    EXPECT_STREQ(model->password_text, "") << "a short file";
    write_test_file(save, good);
    launcher_password_load(model.get());
    EXPECT_STREQ(model->password_text, "1234-5678-1234");
}

TEST_F(Saves, TextFilePasswordKeepsTheTextExactly) {
    model->password_text_path = text.c_str();
    launcher_password_set(model.get(), "  Mother-Brain 9 0 ");
    // The text is written exactly as typed, spaces included, with one newline added.
    EXPECT_EQ(read_test_file(text), "  Mother-Brain 9 0 \n");
    EXPECT_STREQ(model->password_text, "  Mother-Brain 9 0 ");
    write_test_file(text, "word\r\nsecond line\n");
    launcher_password_load(model.get());
    // Only the first line is read, without its CR LF.
    EXPECT_STREQ(model->password_text, "word");
    write_test_file(text, "\xEF\xBB\xBF  word 2\r\n");  // an editor's byte-order mark is no part of it
    launcher_password_load(model.get());
    EXPECT_STREQ(model->password_text, "  word 2");
    write_test_file(text, "");
    launcher_password_load(model.get());
    EXPECT_STREQ(model->password_text, "");
    // The save file wins when both are named.
    write_test_file(text, "text\n");
    // With both paths set, load reads the save file, which holds no record here, and ignores the
    // text file's "text".
    use_save_file(0, 0);
    launcher_password_load(model.get());
    EXPECT_STREQ(model->password_text, "");
}

TEST_F(Saves, FailedPasswordWriteKeepsTheSaveAndSaysSo) {
    use_save_file(0, 0);
    write_test_file(save, std::string(2048, 's'));
    // The replace step fails while writing, so the save keeps its 2048 bytes and job_error names
    // the failure.
    platform_replace_file_fail_at(platform_replace_step_write);
    launcher_password_set(model.get(), "1234-5678-1234");
    EXPECT_EQ(read_test_file(save), std::string(2048, 's'));
    EXPECT_NE(std::string(model->job_error).find("Could not store the password"), std::string::npos);
}

TEST_F(Saves, DeleteKeepsABackup) {
    model->save_path = save.c_str();
    write_test_file(save, "battery");
    write_test_file(save + ".bak", "older");
    launcher_save_delete(model.get());
    EXPECT_FALSE(fs::exists(save));
    EXPECT_EQ(read_test_file(save + ".bak"), "battery");
    // The message names the full backup path because save_path is a full path.
    EXPECT_EQ(std::string(model->save_told), "Cleared. The save is kept as " + save + ".bak.");
    EXPECT_EQ(model->save_told_warns, 0);
    // A second delete finds no save, and the .bak from the first delete stays as it is.
    launcher_save_delete(model.get());  // nothing to delete
    EXPECT_EQ(read_test_file(save + ".bak"), "battery");
}

TEST_F(Saves, ImportKeepsABackupAndPublishesTheCopy) {
    model->save_path = save.c_str();
    const std::string source = folder + "/other.srm";
    write_test_file(source, "imported");
    launcher_save_import(model.get(), source.c_str());
    EXPECT_EQ(read_test_file(save), "imported") << "no save yet: no backup needed";
    EXPECT_FALSE(fs::exists(save + ".bak"));
    write_test_file(source, "newer");
    launcher_save_import(model.get(), source.c_str());
    EXPECT_EQ(read_test_file(save), "newer");
    EXPECT_EQ(read_test_file(save + ".bak"), "imported");
    EXPECT_EQ(std::string(model->save_told), "Imported into " + save + ".");
    EXPECT_EQ(model->save_told_warns, 0);
}

// Each step of the file replace that an import uses, failed one at a time in the test below.
const int replace_steps[] = {platform_replace_step_create_temp, platform_replace_step_write,
                             platform_replace_step_sync_file, platform_replace_step_close,
                             platform_replace_step_rename};

TEST_F(Saves, FailedBackupOrWriteLeavesTheSaveAndSaysWhy) {
    model->save_path = save.c_str();
    const std::string source = folder + "/other.srm";
    write_test_file(source, "imported");
    // Delete is one rename.
    write_test_file(save, "battery");
    fs::remove(save + ".bak");
    // Delete's only step is renaming the save to .bak, so a failed rename leaves the save and
    // makes no backup.
    platform_replace_file_fail_at(platform_replace_step_rename);
    launcher_save_delete(model.get());
    platform_replace_file_fail_at(platform_replace_step_none);
    EXPECT_EQ(read_test_file(save), "battery");
    EXPECT_FALSE(fs::exists(save + ".bak"));
    EXPECT_EQ(std::string(model->save_told), "Not cleared: no backup could be made of " + save + ".");
    for (int step : replace_steps) {
        write_test_file(save, "battery");
        // Cleared each round so a non-empty message proves this round's failure was reported.
        std::strcpy(model->save_told, "");
        platform_replace_file_fail_at(step);
        launcher_save_import(model.get(), source.c_str());
        platform_replace_file_fail_at(platform_replace_step_none);
        EXPECT_EQ(read_test_file(save), "battery") << step;
        EXPECT_STRNE(model->save_told, "") << step;
        EXPECT_EQ(model->save_told_warns, 1) << step;
    }
    write_test_file(save, "battery");
    // A source that cannot be read.
    std::strcpy(model->save_told, "");
    launcher_save_import(model.get(), (folder + "/missing.srm").c_str());
    EXPECT_EQ(read_test_file(save), "battery");
    EXPECT_NE(std::string(model->save_told).find("missing.srm"), std::string::npos);
}

// Something but a regular file in the backup's place (a link to the save,
// to another file, one leading nowhere, a folder) is never written through:
// delete and import leave it, and the save, as they are, and say so.
TEST_F(Saves, ALinkOrFolderAtTheBackupLeavesTheSave) {
    model->save_path = save.c_str();
    const std::string backup = save + ".bak";
    const std::string other = folder + "/game.sfc";
    const std::string source = folder + "/other.srm";
    write_test_file(other, "game");
    write_test_file(source, "imported");
    // A link to the save itself, to another file, a link with no target, and "" for a plain
    // folder.
    for (const char* link_to : {"game.srm", "game.sfc", "nowhere.srm", ""}) {
        SCOPED_TRACE(link_to);
        for (const bool import : {false, true}) {
            write_test_file(save, "battery");
            // remove_all because the round before may have left a folder here.
            fs::remove_all(backup);
            if (link_to[0] != '\0')
                fs::create_symlink(link_to, backup);
            else
                fs::create_directory(backup);
            if (import)
                launcher_save_import(model.get(), source.c_str());
            else
                launcher_save_delete(model.get());
            // symlink_status checks that the save is still a regular file and was not replaced by
            // a link.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(save)));
            EXPECT_EQ(read_test_file(save), "battery");
            EXPECT_EQ(read_test_file(other), "game");
            // The dangling link's target must not be created through it.
            EXPECT_FALSE(fs::exists(folder + "/nowhere.srm"));
            EXPECT_EQ(std::string(model->save_told), (import ? "Not imported: " : "Not cleared: ") + backup +
                                                         " is " + (link_to[0] != '\0' ? "a symbolic link" : "a folder") +
                                                         ", which is left as it is, and so is the save.");
            EXPECT_EQ(model->save_told_warns, 1);
        }
    }
}

TEST_F(Saves, ImportingTheSaveOntoItselfChangesNothing) {
    model->save_path = save.c_str();
    write_test_file(save, "battery");
    launcher_save_import(model.get(), save.c_str());
    // The same file spelled with "/./" is still seen as the save, and the message repeats the
    // spelling that was given.
    const std::string same = folder + "/./game.srm";
    launcher_save_import(model.get(), same.c_str());
    EXPECT_EQ(read_test_file(save), "battery");
    EXPECT_FALSE(fs::exists(save + ".bak"));
    EXPECT_EQ(std::string(model->save_told), "Nothing imported: " + same + " is the save file itself.");
}

TEST_F(Saves, CopyFile) {
    write_test_file(folder + "/a", std::string(20000, 'a'));
    EXPECT_TRUE(copy_file((folder + "/a").c_str(), (folder + "/b").c_str()));
    EXPECT_EQ(read_test_file(folder + "/b"), std::string(20000, 'a'));
    // A missing source fails and leaves no destination file behind.
    EXPECT_FALSE(copy_file((folder + "/none").c_str(), (folder + "/c").c_str()));
    EXPECT_FALSE(fs::exists(folder + "/c"));
    // A destination in a folder that does not exist fails.
    EXPECT_FALSE(copy_file((folder + "/a").c_str(), (folder + "/no/such/folder").c_str()));
}

}  // namespace
