// Reading a pass's shader source: includes and "#pragma parameter" lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/shaders/shader_preset.h"
#include "tests/support/test_paths.h"

namespace {

struct read_result {
    bool ok;
    std::string text;
    std::string errors;
};

read_result read_source(shader_preset* preset, const std::string& path) {
    read_result result;
    testing::internal::CaptureStderr();
    result.ok = shader_source_read(preset, path.c_str(), &result.text);
    result.errors = testing::internal::GetCapturedStderr();
    return result;
}

// lib/common.inc includes inner/deep.inc, which is found under lib/, the includer's directory. The
// directive line and its ending are replaced by the included text plus one "\n", while included
// lines keep their own CRLF endings.
TEST(ShaderPresetSource, IncludesAreRelativeToTheIncludingFile) {
    std::string dir = test_temp_dir("shader_source");
    std::filesystem::create_directories(dir + "/lib/inner");
    write_test_file(dir + "/main.glsl", "#version 330\n#include \"lib/common.inc\"\nvoid main() {}\n");
    write_test_file(dir + "/lib/common.inc", "// common\r\n#include \"inner/deep.inc\"\r\nfloat common_value;\r\n");
    write_test_file(dir + "/lib/inner/deep.inc", "float deep_value;");
    shader_preset preset;
    read_result r = read_source(&preset, dir + "/main.glsl");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(r.text, "#version 330\n// common\r\nfloat deep_value;\nfloat common_value;\r\nvoid main() {}\n");
}

// The cycle fails with empty text rather than partial output, and the message names the file that
// closes the cycle.
TEST(ShaderPresetSource, SelfIncludeIsRefused) {
    std::string dir = test_temp_dir("shader_source");
    write_test_file(dir + "/self.glsl", "float a;\n#include \"self.glsl\"\n");
    shader_preset preset;
    read_result r = read_source(&preset, dir + "/self.glsl");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.errors, "Shader include cycle in file '" + dir + "/self.glsl'\n");
}

// The reported path is the joined form "sub/../a.glsl", not a normalised one.
TEST(ShaderPresetSource, TwoFileCycleIsRefused) {
    std::string dir = test_temp_dir("shader_source");
    std::filesystem::create_directories(dir + "/sub");
    write_test_file(dir + "/a.glsl", "#include \"sub/b.inc\"\n");
    write_test_file(dir + "/sub/b.inc", "#include \"../a.glsl\"\n");
    shader_preset preset;
    read_result r = read_source(&preset, dir + "/a.glsl");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errors, "Shader include cycle in file '" + dir + "/sub/../a.glsl'\n");
}

// The same file may be included twice side by side: only nesting is a cycle.
TEST(ShaderPresetSource, RepeatedIncludeWithoutNestingIsFine) {
    std::string dir = test_temp_dir("shader_source");
    write_test_file(dir + "/main.glsl", "#include \"x.inc\"\n#include \"x.inc\"\n");
    write_test_file(dir + "/x.inc", "x\n");
    shader_preset preset;
    read_result r = read_source(&preset, dir + "/main.glsl");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "x\nx\n");
}

// A chain of files f0 -> f1 -> ... -> f<levels>.
std::string write_chain(const std::string& dir, int levels) {
    for (int i = 0; i <= levels; i++) {
        std::string text = "level" + std::to_string(i) + "\n";
        if (i < levels) text += "#include \"f" + std::to_string(i + 1) + ".inc\"\n";
        write_test_file(dir + "/f" + std::to_string(i) + ".inc", text);
    }
    return dir + "/f0.inc";
}

// Sixteen nested includes (f0 to f16) are accepted, and one more fails naming f17. The same preset
// object serves both reads.
TEST(ShaderPresetSource, IncludeDepthIsLimitedToSixteen) {
    shader_preset preset;
    std::string ok_dir = test_temp_dir("shader_source");
    read_result ok = read_source(&preset, write_chain(ok_dir, 16));
    EXPECT_TRUE(ok.ok);
    EXPECT_NE(ok.text.find("level16\n"), std::string::npos);

    std::string deep_dir = test_temp_dir("shader_source");
    read_result deep = read_source(&preset, write_chain(deep_dir, 17));
    EXPECT_FALSE(deep.ok);
    EXPECT_EQ(deep.errors, "Shader include depth exceeded in file '" + deep_dir + "/f17.inc'\n");
}

// Both a missing top file and a missing include report the full joined path.
TEST(ShaderPresetSource, MissingFileOrIncludeFails) {
    std::string dir = test_temp_dir("shader_source");
    shader_preset preset;
    read_result missing = read_source(&preset, dir + "/none.glsl");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.errors, "Unable to read file '" + dir + "/none.glsl'\n");

    write_test_file(dir + "/main.glsl", "a\n#include \"gone.inc\"\n");
    read_result include = read_source(&preset, dir + "/main.glsl");
    EXPECT_FALSE(include.ok);
    EXPECT_EQ(include.errors, "Unable to read file '" + dir + "/gone.inc'\n");
}

TEST(ShaderPresetSource, PragmaParameterTakesRangeAndKeepsThePresetValue) {
    std::string dir = test_temp_dir("shader_source");
    write_test_file(dir + "/p.glsl",
                    "#pragma parameter gamma \"Gamma\" 2.4 1.0 3.0 0.1\n"
                    "#pragma parameter strength \"Strength of the effect\" 0.5 0.0 1.0\r\n"
                    "#pragma parameter fresh \"New\" 0.75 0.5 1.0\n"
                    "uniform float gamma;\n");
    write_test_file(dir + "/p.glslp",
                    "shaders = 1\nshader0 = p.glsl\nparameters = gamma;strength\ngamma = 5.0\n");
    shader_preset preset;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(shader_preset_parse(&preset, (dir + "/p.glslp").c_str()));
    // Parse diagnostics are discarded here; only the source read is checked.
    testing::internal::GetCapturedStderr();
    read_result r = read_source(&preset, preset.passes[1].shader_path);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.text, "uniform float gamma;\n");
    ASSERT_EQ(preset.parameters.size(), 3u);
    const shader_parameter& gamma = preset.parameters[0];
    EXPECT_FLOAT_EQ(gamma.value, 5.0f);  // the preset's value wins over 2.4
    EXPECT_FLOAT_EQ(gamma.minimum, 1.0f);
    EXPECT_FLOAT_EQ(gamma.maximum, 3.0f);
    const shader_parameter& strength = preset.parameters[1];
    EXPECT_FLOAT_EQ(strength.value, 0.5f);
    EXPECT_FLOAT_EQ(strength.maximum, 1.0f);
    // fresh is not in the preset's list, so it is appended after the listed names.
    const shader_parameter& fresh = preset.parameters[2];
    EXPECT_EQ(fresh.name, "fresh");
    EXPECT_FLOAT_EQ(fresh.value, 0.75f);
    EXPECT_FLOAT_EQ(fresh.minimum, 0.5f);
}

}  // namespace
