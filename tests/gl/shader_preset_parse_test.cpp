// The preset file reader, without a GL context.
#include <gtest/gtest.h>

#include <string>

#include "host/shaders/shader_preset.h"
#include "tests/support/test_paths.h"

namespace {

// Keeps the path with the outcome because every expected diagnostic starts with it, and relative
// shader and texture paths resolve against its directory.
struct parse_result {
    bool ok;
    shader_preset preset;
    std::string errors;
    std::string path;
};

// Writes the text as test.glslp in a temporary directory and parses it with stderr captured around
// the call. The exact diagnostic text can then be compared. The capture must start before
// shader_preset_parse and be collected right after it, or the messages are lost.
parse_result parse_text(const std::string& text) {
    parse_result result;
    result.path = test_temp_dir("preset_parse") + "/test.glslp";
    write_test_file(result.path, text);
    testing::internal::CaptureStderr();
    result.ok = shader_preset_parse(&result.preset, result.path.c_str());
    result.errors = testing::internal::GetCapturedStderr();
    return result;
}

// An empty error means the case expects nothing at all on standard error.
struct count_case {
    const char* text;
    bool ok;
    int passes;
    const char* error;  // expected on standard error after "<file>:"
};

TEST(ShaderPresetParse, ShaderCountMustComeFirstAndBeOneToTwenty) {
    // The cases expect the following. One or two byte-order marks, quotes around the number, blank
    // lines and comments before the key all pass. A count of 0 or 21, a word, trailing letters, an
    // empty value or an empty file all fail without printing anything. A different key first fails
    // with its line number, which counts blank lines: ":3:" for the third line.
    const count_case cases[] = {
        {"shaders = 1\n", true, 1, ""},
        {"\xEF\xBB\xBFshaders = 1\r\n", true, 1, ""},  // an editor's byte-order mark
        {"\xEF\xBB\xBF\xEF\xBB\xBFshaders = 2\n", true, 2, ""},
        {"shaders = 20\n", true, 20, ""},
        {"shaders = \"2\"\n", true, 2, ""},
        {"# a comment first\n\nshaders=3 # trailing\n", true, 3, ""},
        {"shaders = 0\n", false, 0, ""},
        {"shaders = 21\n", false, 0, ""},
        {"shaders = two\n", false, 0, ""},
        {"shaders = 2x\n", false, 0, ""},
        {"shaders =\n", false, 0, ""},
        {"", false, 0, ""},
        {"shader0 = a.glsl\nshaders = 1\n", false, 0, ":1: Expecting 'shaders'\n"},
        {"\n\ntextures = a\n", false, 0, ":3: Expecting 'shaders'\n"},
    };
    // Each case re-parses from a fresh temporary file, so no state carries over between cases.
    for (const count_case& c : cases) {
        SCOPED_TRACE(c.text);
        parse_result r = parse_text(c.text);
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(r.preset.pass_count, c.passes);
            // There is one more record than passes because shaderN fills passes[N + 1], as the
            // later tests read passes[1] for pass 0. With "shaders = 2", three records are
            // expected.
            EXPECT_EQ(r.preset.passes.size(), (size_t)c.passes + 1);
        }
        // *c.error is nonzero only for a non-empty suffix. For example, the expected output is
        // path + ":1: Expecting 'shaders'\n".
        EXPECT_EQ(r.errors, *c.error ? r.path + c.error : std::string());
    }
}

// Only the false result is checked here; stderr is not captured.
TEST(ShaderPresetParse, MissingFileFails) {
    shader_preset preset;
    EXPECT_FALSE(shader_preset_parse(&preset, (test_temp_dir("preset_parse") + "/none.glslp").c_str()));
}

// The digit suffix picks the pass. scale_type0 and scale0 set both axes, while the _x/_y forms set
// one axis. Scale words are matched regardless of case, and "yes" counts as true. A quoted path
// keeps its inner space.
TEST(ShaderPresetParse, PerPassKeysFillTheirPassRecords) {
    parse_result r = parse_text(
        "shaders = 2\n"
        "shader0 = stage/first.glsl\n"
        "shader1 = \"second pass.glsl\"\n"
        "filter_linear0 = true\n"
        "filter_linear1 = false\n"
        "scale_type0 = source\n"
        "scale0 = 2.0\n"
        "scale_type_x1 = Viewport\n"
        "scale_type_y1 = ABSOLUTE\n"
        "scale_x1 = 0.5\n"
        "scale_y1 = 240\n"
        "wrap_mode0 = repeat\n"
        "mipmap_input1 = true\n"
        "frame_count_mod1 = 4\n"
        "float_framebuffer0 = true\n"
        "srgb_framebuffer1 = yes\n"
        "alias0 = first\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.errors, "");
    // rfind('/') + 1 keeps the trailing slash, so the directory joins directly with the relative
    // names written in the preset.
    std::string dir = r.path.substr(0, r.path.rfind('/') + 1);
    const shader_pass& p0 = r.preset.passes[1];
    const shader_pass& p1 = r.preset.passes[2];
    EXPECT_EQ(p0.shader_path, dir + "stage/first.glsl");
    EXPECT_EQ(p1.shader_path, dir + "second pass.glsl");
    // filter_linear true maps to GL_LINEAR and false maps to GL_NEAREST. An absent key leaves 0,
    // as DefaultsOfAPass checks.
    EXPECT_EQ(p0.filter, (uint32_t)GL_LINEAR);
    EXPECT_EQ(p1.filter, (uint32_t)GL_NEAREST);
    EXPECT_EQ(p0.scale_type_x, SHADER_SCALE_SOURCE);
    EXPECT_EQ(p0.scale_type_y, SHADER_SCALE_SOURCE);
    EXPECT_EQ(p0.scale_x, 2.0f);
    EXPECT_EQ(p0.scale_y, 2.0f);
    EXPECT_EQ(p1.scale_type_x, SHADER_SCALE_VIEWPORT);
    EXPECT_EQ(p1.scale_type_y, SHADER_SCALE_ABSOLUTE);
    EXPECT_EQ(p1.scale_x, 0.5f);
    EXPECT_EQ(p1.scale_y, 240.0f);
    EXPECT_EQ(p0.wrap_mode, (uint32_t)GL_REPEAT);
    // Pass 1 names no wrap_mode, so it keeps the default GL_CLAMP_TO_BORDER.
    EXPECT_EQ(p1.wrap_mode, (uint32_t)GL_CLAMP_TO_BORDER);
    EXPECT_FALSE(p0.mipmap_input);
    EXPECT_TRUE(p1.mipmap_input);
    EXPECT_EQ(p1.frame_count_mod, 4);
    EXPECT_TRUE(p0.float_framebuffer);
    EXPECT_TRUE(p1.srgb_framebuffer);
    EXPECT_FALSE(p0.srgb_framebuffer);
}

// A pass with only a count gets these values. The filter is 0 rather than GL_NEAREST, so "not
// given" stays distinct from filter_linear = false.
TEST(ShaderPresetParse, DefaultsOfAPass) {
    parse_result r = parse_text("shaders = 1\n");
    ASSERT_TRUE(r.ok);
    const shader_pass& p = r.preset.passes[1];
    EXPECT_EQ(p.shader_path, "");
    EXPECT_EQ(p.filter, 0u);
    EXPECT_EQ(p.scale_type_x, SHADER_SCALE_UNSET);
    EXPECT_EQ(p.scale_x, 1.0f);
    EXPECT_EQ(p.wrap_mode, (uint32_t)GL_CLAMP_TO_BORDER);
    EXPECT_EQ(p.frame_count_mod, 0);
}

// Keys whose number is not a pass below N go on to the later rules and end
// as unknown keys.
TEST(ShaderPresetParse, BadPassNumbersFallThroughToUnknownKey) {
    // The cases cover several kinds of bad key. "shader2" names a pass equal to the count.
    // "shader" has no number, and "shader-1" is negative. "shader1x" has trailing letters, and
    // "scale_type_z0" names an axis that is neither x nor y. The filter_linear number overflows an
    // int, and a second "shaders" is also rejected. Each one only warns, so ok stays true.
    const char* const keys[] = {"shader2", "shader", "shader-1", "shader1x", "scale_type_z0",
                                "filter_linear99999999999", "shaders"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        parse_result r = parse_text(std::string("shaders = 2\n") + key + " = x\n");
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.errors, r.path + ":2: Unknown key '" + key + "'\n");
        // Neither pass may pick up the value x through a mis-parsed pass number.
        EXPECT_EQ(r.preset.passes[1].shader_path, "");
        EXPECT_EQ(r.preset.passes[2].shader_path, "");
    }
}

// The cases expect case-insensitive words. An unknown or empty word resets the axis to
// SHADER_SCALE_UNSET instead of keeping the earlier value.
TEST(ShaderPresetParse, ScaleTypeWords) {
    const struct {
        const char* word;
        uint8_t type;
    } cases[] = {{"source", SHADER_SCALE_SOURCE},     {"SOURCE", SHADER_SCALE_SOURCE},
                 {"viewport", SHADER_SCALE_VIEWPORT}, {"ViewPort", SHADER_SCALE_VIEWPORT},
                 {"absolute", SHADER_SCALE_ABSOLUTE}, {"Absolute", SHADER_SCALE_ABSOLUTE},
                 {"window", SHADER_SCALE_UNSET},      {"", SHADER_SCALE_UNSET}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // The preceding "scale_type0 = source" line is what makes the reset to UNSET visible;
        // without it UNSET would just be the default.
        parse_result r = parse_text(std::string("shaders = 1\nscale_type0 = source\nscale_type0 = ") + c.word + "\n");
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.preset.passes[1].scale_type_x, c.type);
        EXPECT_EQ(r.preset.passes[1].scale_type_y, c.type);
    }
}

// The cases expect "clamp" to mean GL_CLAMP_TO_EDGE. Any unrecognised word, including
// "mirrored_repeat", and the empty word fall back to GL_CLAMP_TO_BORDER.
TEST(ShaderPresetParse, WrapModeWords) {
    const struct {
        const char* word;
        GLenum mode;
    } cases[] = {{"repeat", GL_REPEAT},
                 {"REPEAT", GL_REPEAT},
                 {"clamp_to_edge", GL_CLAMP_TO_EDGE},
                 {"CLAMP_TO_EDGE", GL_CLAMP_TO_EDGE},
                 {"clamp", GL_CLAMP_TO_EDGE},
                 {"clamp_to_border", GL_CLAMP_TO_BORDER},
                 {"mirrored_repeat", GL_CLAMP_TO_BORDER},
                 {"", GL_CLAMP_TO_BORDER}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(shader_wrap_mode(c.word), (uint32_t)c.mode);
    }
}

// Names are split on ';' and trimmed, so " l2 " becomes l2, and the empty entry between ";;" is
// skipped. Only ten names are kept, so l10 is dropped. The second textures line is ignored without
// any message.
TEST(ShaderPresetParse, TexturesListTakesTenNamesAndOnlyTheFirstKey) {
    parse_result r = parse_text(
        "shaders = 1\n"
        "textures = l0;l1; l2 ;l3;l4;;l5;l6;l7;l8;l9;l10\n"
        "textures = other\n"
        "l0 = luts/zero.png\n"
        "l0_wrap_mode = repeat\n"
        "l0_mipmap = true\n"
        "l0_linear = true\n"
        "l2 = \"two.png\"\n"
        "l10 = ten.png\n"
        "other = other.png\n");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.preset.luts.size(), 10u);
    const char* const names[] = {"l0", "l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9"};
    for (int i = 0; i < 10; i++) EXPECT_EQ(r.preset.luts[(size_t)i].name, names[i]);
    std::string dir = r.path.substr(0, r.path.rfind('/') + 1);
    const shader_lut& l0 = r.preset.luts[0];
    EXPECT_EQ(l0.path, dir + "luts/zero.png");
    EXPECT_EQ(l0.wrap_mode, (uint32_t)GL_REPEAT);
    EXPECT_TRUE(l0.mipmap);
    // l0_linear = true gives GL_LINEAR. A texture with no _linear key defaults to GL_NEAREST,
    // unlike a pass, which defaults to 0.
    EXPECT_EQ(l0.filter, (uint32_t)GL_LINEAR);
    const shader_lut& l1 = r.preset.luts[1];
    EXPECT_EQ(l1.path, "");
    EXPECT_EQ(l1.filter, (uint32_t)GL_NEAREST);
    EXPECT_EQ(l1.wrap_mode, (uint32_t)GL_CLAMP_TO_BORDER);
    EXPECT_FALSE(l1.mipmap);
    EXPECT_EQ(r.preset.luts[2].path, dir + "two.png");
    EXPECT_EQ(r.errors, r.path + ":9: Unknown key 'l10'\n" + r.path + ":10: Unknown key 'other'\n");
}

// A later parameters line adds only names not yet listed, so scanlines appears once and the order
// is gamma, scanlines, bloom. For a listed name, the last numeric value wins, so gamma ends at
// 2.2.
TEST(ShaderPresetParse, ParametersAreListedOnceAndTakeValues) {
    parse_result r = parse_text(
        "shaders = 1\n"
        "gamma = 2.0\n"
        "parameters = gamma; scanlines\n"
        "parameters = scanlines;bloom\n"
        "gamma = 2.2\n"
        "bloom = 0.25\n"
        "scanlines = dark\n");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.preset.parameters.size(), 3u);
    EXPECT_EQ(r.preset.parameters[0].name, "gamma");
    EXPECT_EQ(r.preset.parameters[1].name, "scanlines");
    EXPECT_EQ(r.preset.parameters[2].name, "bloom");
    EXPECT_FLOAT_EQ(r.preset.parameters[0].value, 2.2f);
    EXPECT_TRUE(r.preset.parameters[0].set_by_preset);
    EXPECT_FLOAT_EQ(r.preset.parameters[2].value, 0.25f);
    EXPECT_TRUE(r.preset.parameters[2].set_by_preset);
    // A value that is no number leaves the parameter to its pragma.
    EXPECT_FALSE(r.preset.parameters[1].set_by_preset);
    // Before the list named it, "gamma" was nobody's key.
    EXPECT_EQ(r.errors, r.path + ":2: Unknown key 'gamma'\n");
}

// CRLF endings and a whitespace-only line are accepted. The line without '=' and the unknown key
// are reported with their line numbers (3 and 6) and skipped. A '#' after a quoted value ends the
// value, and the commented-out shader0 line is ignored.
TEST(ShaderPresetParse, MalformedLinesAreReportedWithTheirLineAndSkipped) {
    parse_result r = parse_text(
        "shaders = 1\r\n"
        "   \t\r\n"
        "this line has no equals sign\r\n"
        "shader0 = \"pass.glsl\" # trailing comment\r\n"
        "# shader0 = commented.glsl\r\n"
        "mystery = 1\r\n");
    ASSERT_TRUE(r.ok);
    std::string dir = r.path.substr(0, r.path.rfind('/') + 1);
    EXPECT_EQ(r.preset.passes[1].shader_path, dir + "pass.glsl");
    EXPECT_EQ(r.errors, r.path + ":3: Expecting key=value\n" + r.path + ":6: Unknown key 'mystery'\n");
}

}  // namespace
