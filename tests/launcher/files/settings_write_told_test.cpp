// A settings file the program cannot write on a full disk is named on
// standard error with the reason, and what it held stays: the player learns
// that the change is lost instead of finding the old settings next start.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "host/config/config_default_text.h"
#include "host/rom/launcher_records.h"
#include "launcher/core/config_ini/config_ini.h"
#include "launcher/netplay/files/netplay_settings_file.h"
#include "launcher/shell/window/window_size_file.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_working_folder.h"
#include "tests/support/test_paths.h"

namespace {

// The launcher's settings into config.ini, one of them changed.
void export_launcher_settings() {
    // Baseline and current differ only in volume (100 in the held file, 40 here), so the export
    // has one change to write into config.ini.
    launcher_config config{};
    config.console_name = "Super Nintendo";
    config.config_ini_path = "config.ini";
    auto baseline = std::make_unique<launcher_settings>();
    auto current = std::make_unique<launcher_settings>(*baseline);
    current->volume = 40;
    EXPECT_FALSE(config_ini_export(current.get(), baseline.get(), &config));
}

void write_network_settings() {
    std::unique_ptr<launcher_model> model = make_test_model();
    // 7781 differs from the held preferred_port=7777, so a write would change the file's text.
    std::strcpy(model->netplay_page.preferred_port, "7781");
    EXPECT_FALSE(netplay_settings_write(model.get()));
}

// One row per settings writer: the file it targets, the text seeded there beforehand, and the call
// that writes it.
struct settings_writer {
    const char* name;
    const char* file;
    const char* held;  // the file's text before; null: there is none
    void (*write)();
};

// The default config.ini row seeds nothing, so after the failed write the file must not exist at
// all.
const settings_writer writers[] = {
    {"default config.ini", "config.ini", nullptr,
     [] { EXPECT_EQ(generate_default_config("mossel3", nullptr), 0); }},
    {"launcher settings", "config.ini", "[Sound]\nVolume = 100\n", export_launcher_settings},
    {"launcher window size", "launcher-window.ini", "logical_width=900\nlogical_height=700\n",
     [] { EXPECT_FALSE(window_size_write("launcher-window.ini", 1280, 720)); }},
    {"network settings", netplay_settings_path, "preferred_port=7777\n", write_network_settings},
};

// Counts the lines of text that contain both a and b; a last line without a newline is counted and
// a trailing newline adds no empty line, so "x y\nq\ny x" with a "x" and b "y" gives 2.
int lines_holding(const std::string& text, const std::string& a, const std::string& b) {
    int count = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) count++;
        start = end + 1;
    }
    return count;
}

}  // namespace

TEST(SettingsWriteOnAFullDisk, IsToldWithTheFileAndTheReasonAndTheFileStays) {
    for (const settings_writer& w : writers) {
        SCOPED_TRACE(w.name);
        // The writer's index, 0 to 3, keeps each row in its own working folder.
        temp_working_folder folder(std::string("settings_write_told_") + std::to_string(&w - writers));
        const std::filesystem::path folder_of_file = std::filesystem::path(w.file).parent_path();
        // A path with a parent gets that folder made before the disk is filled.
        if (!folder_of_file.empty()) std::filesystem::create_directories(folder_of_file);
        if (w.held) write_test_file(w.file, w.held);
        std::string told;
        {
            full_disk_for_replaced_files full;
            // Only what the write itself prints is captured, and only inside the full-disk scope.
            testing::internal::CaptureStderr();
            w.write();
            told = testing::internal::GetCapturedStderr();
        }
        // Exactly one line must name the file together with the ENOSPC message, so a missing
        // report and a repeated one both fail.
        EXPECT_EQ(lines_holding(told, w.file, std::strerror(ENOSPC)), 1) << told;
        // A seeded file must read back unchanged; an unseeded one must not have been created.
        if (w.held) EXPECT_EQ(read_test_file(w.file), w.held);
        else EXPECT_FALSE(std::filesystem::exists(w.file));
    }
}
