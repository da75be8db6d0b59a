// The launcher's share of config.ini: one table read before the launcher
// opens and written back (changed keys only) when it closes.
#include "launcher/core/config_ini/config_ini.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "host/rom/launcher_records.h"
#include "platform/files/file_replace.h"
#include "tests/support/config_key_lines.h"
#include "tests/support/test_paths.h"

namespace {

// Linear search with case-sensitive comparison; the result is null when the section and key pair
// is not in the table.
const config_ini_row* row_for(const char* section, const char* key) {
    for (const config_ini_row& row : config_ini_map)
        if (std::strcmp(row.section, section) == 0 && std::strcmp(row.key, key) == 0) return &row;
    return nullptr;
}

// memcpy reads the 4-byte field at a byte offset without the alignment and aliasing trouble of
// casting that address to int32_t*.
int32_t field_i32(const launcher_settings& settings, const config_ini_row& row) {
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&settings) + row.settings_offset, sizeof value);
    return value;
}

void set_i32(launcher_settings& settings, const config_ini_row& row, int32_t value) {
    std::memcpy(reinterpret_cast<uint8_t*>(&settings) + row.settings_offset, &value, sizeof value);
}

// Text rows are char arrays inside launcher_settings, so the field is simply a pointer into the
// struct at the row's offset.
char* field_text(launcher_settings& settings, const config_ini_row& row) {
    return reinterpret_cast<char*>(&settings) + row.settings_offset;
}

class ConfigIni : public testing::Test {
protected:
    // config.config_ini_path keeps path's buffer pointer, so path must stay unchanged while config
    // is in use; it is declared first and so is built first.
    std::string path = test_temp_dir("config_ini") + "/config.ini";
    launcher_config config{};
    std::unique_ptr<launcher_settings> settings = std::make_unique<launcher_settings>();
    std::unique_ptr<launcher_settings> baseline = std::make_unique<launcher_settings>();

    void SetUp() override {
        config.console_name = "Super Nintendo";
        config.config_ini_path = path.c_str();
        // Every gate is opened, so no row is skipped unless a test closes its gate.
        open_every_gate(1);
    }
    // Failure injection is reset even when a test stops early, so a later test's file writes are
    // not made to fail.
    void TearDown() override { platform_replace_file_fail_at(platform_replace_step_none); }

    // A gate is the byte offset of an int32 in launcher_config that switches its row on or off; -1
    // means the row has no gate.
    void open_every_gate(int32_t on) {
        for (const config_ini_row& row : config_ini_map)
            if (row.gate >= 0) launcher_config_set_i32(&config, size_t(row.gate), on);
    }
    void import_text(const std::string& text) {
        write_test_file(path, text);
        config_ini_import(settings.get(), &config);
    }
};

// SourceP2 is the second int32 of input_source, at +4; GuidP2 is the second 40-byte GUID, at +40.
// Every non-text row is 4 bytes, and every gate must fit a 4-byte value inside launcher_config.
TEST(ConfigIniMap, RowsAddressTheirFields) {
    ASSERT_EQ(config_ini_row_count, 26);
    EXPECT_STREQ(config_ini_map[0].key, "WindowScale");
    EXPECT_STREQ(config_ini_map[25].key, "GuidP2");
    const config_ini_row* p2 = row_for("Controller", "SourceP2");
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p2->settings_offset, offsetof(launcher_settings, input_source) + 4);
    const config_ini_row* guid = row_for("Controller", "GuidP2");
    EXPECT_EQ(guid->settings_offset, offsetof(launcher_settings, pad_guid) + 40);
    EXPECT_EQ(guid->size, 40u);
    EXPECT_EQ(row_for("Graphics", "Shader")->size, 512u);
    EXPECT_EQ(row_for("Graphics", "Renderer")->size, 64u);
    for (const config_ini_row& row : config_ini_map) {
        EXPECT_LE(row.settings_offset + row.size, sizeof(launcher_settings)) << row.key;
        if (row.kind != config_ini_text) EXPECT_EQ(row.size, 4u) << row.key;
        EXPECT_TRUE(row.gate == -1 || (row.gate >= 0 && row.gate + 4 <= int64_t(sizeof(launcher_config)))) << row.key;
    }
}

struct parse_case {
    const char* section;
    const char* key;
    const char* value;
    int32_t expected;  // the field after parsing; the start value 77 means unchanged
};

// AudioFreq accepts 8000 to 44100 but rejects 4000 and 96001, as well as trailing junk, an empty
// value, an overflow and hex. Booleans take true, false, 1 and 0 in any case; VSync and
// OutputMethod map words to codes and reject bare numbers, so "0" gives VSync code 2.
const parse_case parse_cases[] = {
    {"Sound", "AudioFreq", "44100", 44100},
    {"Sound", "AudioFreq", "4000", 77},
    {"Sound", "AudioFreq", "96001", 77},
    {"Sound", "AudioFreq", "8000", 8000},
    {"Sound", "AudioFreq", "44100x", 77},
    {"Sound", "AudioFreq", "", 77},
    {"Sound", "AudioFreq", "99999999999999999999", 77},
    {"Sound", "AudioFreq", "0x1F40", 77},
    {"Sound", "Volume", "-1", 77},
    {"Graphics", "Fullscreen", "2", 2},
    {"Graphics", "LinearFiltering", "TRUE", 1},
    {"Graphics", "LinearFiltering", "false", 0},
    {"Graphics", "LinearFiltering", "1", 1},
    {"Graphics", "LinearFiltering", "2", 77},
    {"Graphics", "LinearFiltering", "yes", 77},
    {"Graphics", "OutputMethod", "sdl-software", 1},
    {"Graphics", "OutputMethod", "OpenGL", 2},
    {"Graphics", "OutputMethod", "2", 77},
    {"Graphics", "VSync", "Adaptive", 3},
    {"Graphics", "VSync", "0", 2},
    {"Graphics", "VSync", "FALSE", 2},
    {"Graphics", "VSync", "true", 1},
    {"Graphics", "VSync", "2", 77},
    {"Graphics", "DisplayAspect", "SquarePixels", 1},
    {"Graphics", "DisplayAspect", "crt", 0},
    {"Graphics", "DisplayAspect", "1:1", 2},
    {"Graphics", "DisplayAspect", "SquareFrame", 2},
    {"Graphics", "DisplayAspect", "16:9", 77},
    {"Rewind", "Depth", "600", 600},
    {"Rewind", "Depth", "0", 77},
};

// Each field is set to 77 before parsing, so a rejected value shows up as an unchanged 77.
TEST_F(ConfigIni, ParseEachKind) {
    for (const parse_case& c : parse_cases) {
        const config_ini_row* row = row_for(c.section, c.key);
        ASSERT_NE(row, nullptr) << c.key;
        set_i32(*settings, *row, 77);
        config_key_parse(row, c.value, settings.get());
        EXPECT_EQ(field_i32(*settings, *row), c.expected) << c.key << " = \"" << c.value << "\"";
    }
    const config_ini_row* guid = row_for("Controller", "GuidP1");
    config_key_parse(guid, "0300abcd", settings.get());
    EXPECT_STREQ(field_text(*settings, *guid), "0300abcd");
    // Forty characters plus the terminator need 41 bytes, more than the 40-byte field holds, so
    // the value is ignored; 39 characters fit.
    config_key_parse(guid, std::string(40, 'x').c_str(), settings.get());
    EXPECT_STREQ(field_text(*settings, *guid), "0300abcd") << "a text that does not fit is ignored";
    config_key_parse(guid, std::string(39, 'y').c_str(), settings.get());
    EXPECT_EQ(std::string(field_text(*settings, *guid)), std::string(39, 'y'));
    // Writing 39 characters into GuidP1 must not spill into player 2's GUID.
    EXPECT_EQ(settings->pad_guid[1][0], 0) << "the next player's field is untouched";
}

// The import trims spaces, ignores the case of section and key names, drops trailing # and ;
// comments from number values, and ignores blank and comment lines.
TEST_F(ConfigIni, ImportReadsSectionsCommentsAndGates) {
    settings->sample_rate = 32000;
    settings->volume = 50;
    settings->window_scale = 2;
    settings->run_ahead = 1;
    std::strcpy(settings->shader_path, "old.glslp");
    // With the Shader gate closed, the Shader line in the text below must be ignored.
    launcher_config_set_i32(&config, size_t(row_for("Graphics", "Shader")->gate), 0);
    // Volume = 20 after the unclosed header is not applied either: volume stays at its start value
    // of 50.
    import_text(
        "Volume = 10\n"  // outside any section
        "# comment\n"
        "; another\n"
        "[Sound]\n"
        "  AudioFreq = 44100 ; the usual rate\n"
        "Volume=4000\n"
        "[ graphics ]\n"
        "windowscale = 3 # big\n"
        "Shader = crt.glslp\n"
        "Renderer = opengl # kept with its comment\n"
        "[General]\n"
        "RunAhead = " + std::string(3000, '2') + "\n"
        "SkipLauncher = true\n"
        "[Unclosed\n"
        "Volume = 20\n"
        "[Rewind]\n"
        "Enabled = 1\n"
        "Enabled = 0\n");
    EXPECT_EQ(settings->sample_rate, 44100);
    EXPECT_EQ(settings->volume, 50) << "keys outside sections never match; 4000 is out of range";
    EXPECT_EQ(settings->window_scale, 3);
    EXPECT_STREQ(settings->shader_path, "old.glslp") << "shaders are not offered";
    EXPECT_STREQ(settings->renderer_id, "opengl # kept with its comment") << "text rows keep the whole value";
    // "2" repeated 3,000 times would be a valid-looking number; run_ahead stays 1 only because the
    // overlong line is skipped whole.
    EXPECT_EQ(settings->run_ahead, 1) << "the 3,000-character line is skipped";
    EXPECT_EQ(settings->skip_launcher, 1) << "the line after the long one is read";
    EXPECT_EQ(settings->rewind_enabled, 0) << "the last line wins";

    launcher_config_set_i32(&config, size_t(row_for("Graphics", "Shader")->gate), 1);
    // Reopening the gate lets the same line be read.
    import_text("[Graphics]\nShader = crt.glslp\n");
    EXPECT_STREQ(settings->shader_path, "crt.glslp");

    // An editor's UTF-8 byte-order mark before the first header is read past.
    import_text("\xEF\xBB\xBF[Graphics]\nWindowScale = 4\n");
    EXPECT_EQ(settings->window_scale, 4);

    // A line of 2,047 characters fits the 2,048-byte buffer, with or
    // without its line end; one more character does not.
    const std::string padded = "Volume = " + std::string(2036, ' ') + "42";
    ASSERT_EQ(padded.size(), 2047u);
    import_text("[Sound]\n" + padded + "\n");
    EXPECT_EQ(settings->volume, 42);
    // The same 2,047 characters with no final line end, at the end of the file, are still read:
    // 2045 + 2 = 2047.
    import_text("[Sound]\n" + padded.substr(0, 2045) + "43");
    EXPECT_EQ(settings->volume, 43);
    // 9 + 2037 + 2 = 2,048 characters, one too many, so the line is skipped and volume stays 43.
    import_text("[Sound]\nVolume = " + std::string(2037, ' ') + "44\n");
    EXPECT_EQ(settings->volume, 43);
}

TEST_F(ConfigIni, ImportOnlyForTheSuperNintendoAndWithoutAFileChangesNothing) {
    auto before = std::make_unique<launcher_settings>(*settings);
    config.console_name = "PLAYSTATION";
    import_text("[Sound]\nVolume = 10\n");
    EXPECT_EQ(std::memcmp(before.get(), settings.get(), sizeof *before), 0);
    // The console name is compared without regard to case; a missing file leaves the settings
    // untouched, and null arguments return without touching anything.
    config.console_name = "SUPER NINTENDO";
    config.config_ini_path = "/nonexistent/config.ini";
    config_ini_import(settings.get(), &config);
    EXPECT_EQ(std::memcmp(before.get(), settings.get(), sizeof *before), 0);
    config_ini_import(nullptr, &config);
    config_ini_import(settings.get(), nullptr);
}

// Only lines whose value differs from the baseline are rewritten, in place; "VSync = 1 " with its
// trailing blank becomes "adaptive". A changed key with no line yet, OutputMethod, is added at the
// end of its existing section, before [Sound].
TEST_F(ConfigIni, ExportWritesOnlyChangedKeysAsWordsAndKeepsTheRest) {
    const std::string original =
        "# Settings of the game\n"
        "[Graphics]\n"
        "Mode7Scale = 8\n"
        "VSync = 1 \n"
        "; aspect below\n"
        "DisplayAspect = 4:3\n"
        "[Sound]\n"
        "Volume = 100\n";
    write_test_file(path, original);
    baseline->vsync_mode = 1;
    baseline->volume = 100;
    baseline->sample_rate = 44100;
    *settings = *baseline;
    settings->vsync_mode = 3;
    settings->aspect_index = 1;
    settings->output_method = 1;
    // 101 is outside Volume's range, so the old line stays as it was.
    settings->volume = 101;  // out of range: never written
    ASSERT_TRUE(config_ini_export(settings.get(), baseline.get(), &config));
    EXPECT_EQ(read_test_file(path),
              "# Settings of the game\n"
              "[Graphics]\n"
              "Mode7Scale = 8\n"
              "VSync = adaptive\n"
              "; aspect below\n"
              "DisplayAspect = 8:7\n"
              "OutputMethod = SDL-Software\n"
              "[Sound]\n"
              "Volume = 100\n");

    write_test_file(path, original);
    // VSync code 2 is written as "0". Aspect and output method are back at their baseline values,
    // so their lines are not rewritten and "4:3" stays.
    settings->vsync_mode = 2;
    settings->aspect_index = 0;
    settings->output_method = 0;
    ASSERT_TRUE(config_ini_export(settings.get(), baseline.get(), &config));
    EXPECT_NE(read_test_file(path).find("VSync = 0\n"), std::string::npos);
    EXPECT_EQ(read_test_file(path).find("DisplayAspect = 8:7"), std::string::npos);

    // For another console the export still returns true but leaves the file byte for byte as it
    // was.
    config.console_name = "GAME BOY";
    write_test_file(path, original);
    settings->volume = 5;
    EXPECT_TRUE(config_ini_export(settings.get(), baseline.get(), &config));
    EXPECT_EQ(read_test_file(path), original);
}

// A text containing a line break or carriage return is not written, since it could start a new
// line or section; neither is an unterminated buffer or a row whose gate is closed. The export
// still reports success each time.
TEST_F(ConfigIni, TextsWithLineBreaksAreNotExported) {
    write_test_file(path, "[Graphics]\nShader = a.glslp\n");
    std::strcpy(baseline->shader_path, "a.glslp");
    *settings = *baseline;
    for (const char* bad : {"b.glslp\n[Graphics]", "b\r.glslp"}) {
        std::strcpy(settings->shader_path, bad);
        ASSERT_TRUE(config_ini_export(settings.get(), baseline.get(), &config));
        EXPECT_EQ(read_test_file(path), "[Graphics]\nShader = a.glslp\n") << bad;
    }
    std::memset(settings->shader_path, 'x', sizeof settings->shader_path);  // no terminating zero
    ASSERT_TRUE(config_ini_export(settings.get(), baseline.get(), &config));
    EXPECT_EQ(read_test_file(path), "[Graphics]\nShader = a.glslp\n");
    std::strcpy(settings->shader_path, "b.glslp");
    launcher_config_set_i32(&config, size_t(row_for("Graphics", "Shader")->gate), 0);
    ASSERT_TRUE(config_ini_export(settings.get(), baseline.get(), &config));
    EXPECT_EQ(read_test_file(path), "[Graphics]\nShader = a.glslp\n") << "gated off";
}

// Source 2 turns EnableGamepad1 to true and source 0 turns EnableGamepad2 to false; the missing
// [Controller] section is appended after a blank line.
TEST_F(ConfigIni, ChangedSourcesAlsoSetEnableGamepad) {
    write_test_file(path, "[GamepadMap]\nEnableGamepad1 = false\nEnableGamepad2 = true\n");
    baseline->input_source[0] = 1;
    baseline->input_source[1] = 2;
    *settings = *baseline;
    settings->input_source[0] = 2;
    settings->input_source[1] = 0;
    ASSERT_TRUE(config_ini_export(settings.get(), baseline.get(), &config));
    EXPECT_EQ(read_test_file(path),
              "[GamepadMap]\nEnableGamepad1 = true\nEnableGamepad2 = false\n\n[Controller]\nSourceP1 = 2\nSourceP2 = 0\n");
}

// Every row goes out and comes back the same.
TEST_F(ConfigIni, ImportedTextsHoldOnlyWhatAnExportCanWrite) {
    launcher_config_set_i32(&config, size_t(row_for("Graphics", "Shader")->gate), 1);
    // The string literal is split after \x14 because a hex escape would otherwise swallow the hex
    // digit b. The expectation drops the control characters, turns the tab into a space and trims
    // the trailing blank.
    import_text("[Graphics]\nShader = a\x14" "b\tc.glslp \x7f\n");
    EXPECT_STREQ(settings->shader_path, "ab c.glslp");
}

// Text rows get "v<n> <key>", cut by snprintf to fit the field; number rows go from min in the
// baseline to max in the settings, so every row is a change. The import starts from the baseline,
// so only what was written back can make the fields match.
TEST_F(ConfigIni, ImportOfExportIsTheIdentity) {
    write_test_file(path, "# kept\n");
    int n = 0;
    for (const config_ini_row& row : config_ini_map) {
        n++;
        if (row.kind == config_ini_text) {
            std::snprintf(field_text(*settings, row), row.size, "v%d %s", n, row.key);
        } else {
            set_i32(*baseline, row, row.min);
            set_i32(*settings, row, row.max);
        }
    }
    ASSERT_TRUE(config_ini_export(settings.get(), baseline.get(), &config));
    auto imported = std::make_unique<launcher_settings>(*baseline);
    config_ini_import(imported.get(), &config);
    for (const config_ini_row& row : config_ini_map) {
        const uint8_t* want = reinterpret_cast<const uint8_t*>(settings.get()) + row.settings_offset;
        const uint8_t* got = reinterpret_cast<const uint8_t*>(imported.get()) + row.settings_offset;
        EXPECT_EQ(std::memcmp(want, got, row.size), 0) << row.section << " " << row.key;
    }
    // The file's existing first line must still be at the start after the export.
    EXPECT_EQ(read_test_file(path).rfind("# kept\n", 0), 0u);
}

// Each key an export writes, alone in config.ini, keeps the file the
// program's own: a read-only program folder still finds it.
TEST_F(ConfigIni, EveryKeyAnExportWritesMarksTheFileAsTheProgramsOwn) {
    write_test_file(path, "");
    for (const config_ini_row& row : config_ini_map) {
        if (row.kind == config_ini_text) {
            std::snprintf(field_text(*settings, row), row.size, "x");
        } else {
            set_i32(*baseline, row, row.min);
            set_i32(*settings, row, row.max);
        }
    }
    ASSERT_TRUE(config_ini_export(settings.get(), baseline.get(), &config));
    // Besides the table's rows, the export also writes EnableGamepad1 and EnableGamepad2, because
    // both sources changed, so two more lines are judged.
    const config_key_lines lines = config_key_lines_judged(read_test_file(path));
    EXPECT_EQ(lines.checked, config_ini_row_count + 2) << "every row and EnableGamepad1/2";
    for (const std::string& line : lines.not_own) ADD_FAILURE() << "not the program's: " << line;
}

// For each step of the file replacement, an injected failure makes the export return false and
// leaves the original text untouched.
TEST_F(ConfigIni, AFailedWriteLeavesConfigIniWhole) {
    const std::string original = "[Graphics]\nWindowScale = 2\n# note\n[Sound]\nVolume = 100\n";
    baseline->window_scale = 2;
    baseline->volume = 100;
    *settings = *baseline;
    settings->window_scale = 4;
    settings->volume = 50;
    for (int step : {platform_replace_step_create_temp, platform_replace_step_write, platform_replace_step_sync_file,
                     platform_replace_step_close, platform_replace_step_rename}) {
        write_test_file(path, original);
        platform_replace_file_fail_at(step);
        EXPECT_FALSE(config_ini_export(settings.get(), baseline.get(), &config)) << step;
        platform_replace_file_fail_at(platform_replace_step_none);
        EXPECT_EQ(read_test_file(path), original) << step;
    }
}

// Another program's config.ini: the launcher shows the defaults it was
// given and writes nothing back, whatever changed.
TEST_F(ConfigIni, AnotherProgramsConfigIniIsNeitherReadNorWritten) {
    const std::string foreign = "[Sound]\nVolume = 10\n[Graphics]\nWindowScale = 2\n";
    // With config_ini_not_kept set, the import keeps volume at its baseline 100 rather than
    // reading 10, and the export returns true but writes none of the three changes.
    config.config_ini_not_kept = 1;
    baseline->volume = 100;
    *settings = *baseline;
    import_text(foreign);
    EXPECT_EQ(settings->volume, 100);
    settings->volume = 50;
    settings->window_scale = 4;
    settings->input_source[0] = 2;
    EXPECT_TRUE(config_ini_export(settings.get(), baseline.get(), &config));
    EXPECT_EQ(read_test_file(path), foreign);
}

TEST(ConfigIniText, HelpersAndConsoleCheck) {
    // The comparison ignores case but not length: a trailing space is enough to differ.
    EXPECT_TRUE(ascii_ieq("Super Nintendo", "SUPER NINTENDO"));
    EXPECT_FALSE(ascii_ieq("SUPER NINTENDO ", "SUPER NINTENDO"));
    char text[] = " \t value with  blanks \r\n";
    // Spaces, tabs and the CR/LF pair go from both ends, while the double blank inside the value
    // stays.
    EXPECT_STREQ(trim_ws(text), "value with  blanks");
    launcher_config config{};
    EXPECT_FALSE(launcher_is_snes(nullptr));
    // A zeroed config has no console name and is not treated as the Super Nintendo.
    EXPECT_FALSE(launcher_is_snes(&config));
    config.console_name = "super nintendo";
    EXPECT_TRUE(launcher_is_snes(&config));
}

}  // namespace
