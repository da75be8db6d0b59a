/*
 * Tests for reading and writing the netplay settings file and for refreshing the list of local
 * network interfaces. Each test builds a fresh fixture: a temporary working folder, a test model
 * wired to a fake netplay provider, and preset page values ("Detecting..." and "7777"), so a test
 * can tell which values the file changed. Reading must cope with either line ending, byte-order
 * marks, overlong lines and control bytes. Writing must create its folder, and it must leave the
 * old file in place when any replace step fails.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "launcher/netplay/files/netplay_settings_file.h"
#include "platform/files/file_replace.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/fake_netplay_provider.h"
#include "tests/support/temp_working_folder.h"
#include "tests/support/test_paths.h"

namespace {

// Gives each test its own working folder, so the relative "saves/netplay" path and the settings
// file start empty every time.
struct netplay_settings_fixture {
    temp_working_folder folder{"netplay_settings"};
    std::unique_ptr<launcher_model> model = make_test_model();
    fake_netplay_provider np;
    // Netplay is switched on and pointed at the fake provider's table, so a read that sets the
    // lobby URL reaches the provider, where the test can check it.
    netplay_settings_fixture() {
        model->netplay = &np.table;
        model->netplay_on = 1;
        netplay_page_state& page = model->netplay_page;
        std::strcpy(page.preferred_ip, "Detecting...");
        std::strcpy(page.preferred_port, "7777");
    }
    // The folder is created before the write because the settings path is inside "saves/netplay",
    // as the folder scan in the replace test relies on.
    void file(const std::string& text) {
        std::filesystem::create_directories("saves/netplay");
        write_test_file(netplay_settings_path, text);
    }
};

}  // namespace

TEST(NetplaySettingsFile, ReadsValuesWithEitherLineEndAndSkipsEmptyOnes) {
    // A new fixture is built on each pass, so the CRLF run does not see the LF run's file or page
    // values.
    for (const char* eol : {"\n", "\r\n"}) {
        netplay_settings_fixture f;
        // "noise" has no '=' and "other" is an unknown key, so both must be skipped without
        // disturbing the lines after them.
        f.file(std::string("lobby_url=wss://a.example") + eol + "preferred_ip=" + eol + "noise" + eol +
               "other=1" + eol + "preferred_port=7790" + eol);
        netplay_settings_read(f.model.get());
        const netplay_page_state& page = f.model->netplay_page;
        EXPECT_STREQ(page.lobby_url_edit, "wss://a.example");
        EXPECT_STREQ(page.preferred_ip, "Detecting...");  // an empty value keeps the detected address
        EXPECT_STREQ(page.advertised_ip, "");
        EXPECT_STREQ(page.preferred_port, "7790");
        // The URL is also passed to the provider, not just stored in the edit buffer.
        EXPECT_EQ(f.np.lobby_url, "wss://a.example");
    }
}

// An editor's byte-order marks do not hide the first setting.
TEST(NetplaySettingsFile, ByteOrderMarksBeforeTheFirstKeyAreReadPast) {
    for (const std::string& marks : {std::string("\xEF\xBB\xBF"), std::string("\xEF\xBB\xBF\xEF\xBB\xBF")}) {
        // Traces 3 or 6, the byte count, so a failure shows whether the single or the doubled mark
        // broke the read.
        SCOPED_TRACE(marks.size());
        netplay_settings_fixture f;
        f.file(marks + "lobby_url=wss://a.example\r\npreferred_port=7790\r\n");
        netplay_settings_read(f.model.get());
        EXPECT_STREQ(f.model->netplay_page.lobby_url_edit, "wss://a.example");
        EXPECT_STREQ(f.model->netplay_page.preferred_port, "7790");
    }
}

TEST(NetplaySettingsFile, TheTailOfAnOverlongLineIsNotASetting) {
    netplay_settings_fixture f;
    // The 400 'a's push "preferred_port=1" far into the first line, so it is never read as a
    // setting. The port keeps its preset 7777, and the URL keeps only its leading part.
    f.file("lobby_url=wss://" + std::string(400, 'a') + "preferred_port=1\npreferred_ip=10.0.0.5\n");
    netplay_settings_read(f.model.get());
    const netplay_page_state& page = f.model->netplay_page;
    EXPECT_STREQ(page.preferred_port, "7777");
    EXPECT_STREQ(page.preferred_ip, "10.0.0.5") << "the next line still reads";
    EXPECT_EQ(std::string(page.lobby_url_edit).rfind("wss://aaaa", 0), 0u);
}

TEST(NetplaySettingsFile, ValuesReadAsTheyAreWrittenBack) {
    netplay_settings_fixture f;
    // 0x17 and 0x01 are control bytes. The surrounding spaces are not, so " 10.0.0. " keeps both
    // of its spaces.
    f.file(std::string("preferred_ip= 10.0.0.\x17 \nlobby_url=wss://a\x01.example\n"));
    netplay_settings_read(f.model.get());
    EXPECT_STREQ(f.model->netplay_page.preferred_ip, " 10.0.0. ") << "control bytes dropped, as the writer drops them";
    EXPECT_STREQ(f.model->netplay_page.lobby_url_edit, "wss://a.example");
}

TEST(NetplaySettingsFile, MissingFileChangesNothing) {
    netplay_settings_fixture f;
    netplay_settings_read(f.model.get());
    EXPECT_STREQ(f.model->netplay_page.preferred_port, "7777");
    // With no file, the provider is never given a lobby URL.
    EXPECT_EQ(f.np.count("np_set_lobby_server_url"), 0);
}

TEST(NetplaySettingsFile, WritesThreeLinesAndCreatesTheFolder) {
    netplay_settings_fixture f;
    netplay_page_state& page = f.model->netplay_page;
    // The embedded newline must not become a second line. The writer drops it, and the text joins
    // onto the URL.
    std::strcpy(page.lobby_url_edit, "wss://b.example\npreferred_ip=6.6.6.6");
    std::strcpy(page.preferred_ip, "10.0.0.5");
    std::strcpy(page.advertised_ip, "192.168.1.4");
    std::strcpy(page.preferred_port, "7781");
    ASSERT_TRUE(netplay_settings_write(f.model.get()));
    EXPECT_EQ(read_test_file(netplay_settings_path),
              "lobby_url=wss://b.examplepreferred_ip=6.6.6.6\npreferred_ip=192.168.1.4\npreferred_port=7781\n");
    // What was written reads back as one URL and the advertised address.
    netplay_settings_read(f.model.get());
    EXPECT_STREQ(page.preferred_ip, "192.168.1.4");
}

TEST(NetplaySettingsFile, EveryFailedReplaceStepKeepsTheOldFile) {
    // Each pass makes one replace step fail, then turns failure injection off before checking, so
    // the read-back and the folder scan run normally.
    for (int step = platform_replace_step_create_temp; step <= platform_replace_step_rename; ++step) {
        if (step == platform_replace_step_backup) continue;  // no backup is kept
        netplay_settings_fixture f;
        f.file("lobby_url=old\n");
        std::strcpy(f.model->netplay_page.lobby_url_edit, "new");
        platform_replace_file_fail_at(step);
        EXPECT_FALSE(netplay_settings_write(f.model.get())) << step;
        platform_replace_file_fail_at(platform_replace_step_none);
        EXPECT_EQ(read_test_file(netplay_settings_path), "lobby_url=old\n") << step;
        int files = 0;
        // Counting regular files shows that a failed step leaves no temporary file next to the
        // settings file.
        for (const auto& e : std::filesystem::directory_iterator("saves/netplay")) files += e.is_regular_file();
        EXPECT_EQ(files, 1) << "no temporary file is left";
    }
}

TEST(NetplaySettingsFile, InterfacesAreListedOnceAndTheSavedAddressChosen) {
    netplay_settings_fixture f;
    netplay_page_state& page = f.model->netplay_page;
    f.np.interfaces = {{"10.0.0.5", "eth0"}, {"10.0.0.5", "dup"}, {"", "empty"}, {"192.168.1.4", "wlan0"}};
    std::strcpy(page.advertised_ip, "192.168.1.4");
    netplay_refresh_interfaces(f.model.get());
    EXPECT_EQ(page.interface_count, 2);
    EXPECT_STREQ(page.preferred_ip, "192.168.1.4");

    std::strcpy(page.advertised_ip, "172.16.0.1");  // gone: the first interface is chosen
    netplay_refresh_interfaces(f.model.get());
    EXPECT_STREQ(page.preferred_ip, "10.0.0.5");
    EXPECT_STREQ(page.advertised_ip, "10.0.0.5");

    f.np.interfaces.clear();
    // With no interfaces, the single address from the provider's local-address call is listed
    // under the label "Local network".
    f.np.local_address = "10.1.1.1";
    netplay_refresh_interfaces(f.model.get());
    ASSERT_EQ(page.interface_count, 1);
    EXPECT_STREQ(page.interfaces[0].label, "Local network");

    // With both provider calls missing, the preferred address becomes the text "Unavailable".
    f.np.table.np_local_address = nullptr;
    f.np.table.np_lan_interface_get = nullptr;
    netplay_refresh_interfaces(f.model.get());
    EXPECT_STREQ(page.preferred_ip, "Unavailable");
}

TEST(NetplaySettingsFile, InterfaceTextsEndAtTheirOwnField) {
    // An address that fills its field without a terminator ends there: it
    // neither runs on into the label nor past the record.
    netplay_settings_fixture f;
    netplay_lan_address a{};
    a.address[0] = '9';
    // After the '9', every other byte of the address field is a control byte, so cleaning leaves
    // just "9".
    std::memset(a.address + 1, 0x01, sizeof a.address - 1);  // control bytes, dropped when cleaned
    std::strcpy(a.label, "eth0");
    netplay_lan_address b{};
    // b fills both fields with no terminator at all. Each text is cut to 63 characters and ends
    // inside its own field.
    std::memset(b.address, '7', sizeof b.address);
    std::memset(b.label, 'L', sizeof b.label);
    f.np.interfaces = {a, b};
    netplay_refresh_interfaces(f.model.get());
    const netplay_page_state& page = f.model->netplay_page;
    ASSERT_EQ(page.interface_count, 2);
    EXPECT_STREQ(page.interfaces[0].address, "9");
    EXPECT_STREQ(page.interfaces[0].label, "eth0");
    EXPECT_EQ(std::string(page.interfaces[1].address), std::string(63, '7'));
    EXPECT_EQ(std::string(page.interfaces[1].label), std::string(63, 'L'));
}
