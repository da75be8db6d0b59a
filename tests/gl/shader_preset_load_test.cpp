// Loading presets with a GL context: passes, lookup textures, parameters,
// failures that must free what was made.
#include <stb_image_write.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "host/app/exe_dir.h"
#include "host/config/host_config.h"
#include "tests/gl/shader_preset_fixture.h"
#include "tests/support/gl_test_context.h"

namespace {

// Written without a #version line. The only pass is read at passes[1]. Its attribute, sampler and
// matrix locations must be found (>= 0). The shader declares no original-texture or history
// sampler, so orig is -1 and the history depth is 0.
TEST(ShaderPresetLoad, AGlslFileIsAOnePassPreset) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_load");
    write_test_file(dir + "/plain.glsl", pass_through_shader(false));
    std::string errors;
    shader_preset* preset = load_preset(dir + "/plain.glsl", &errors);
    ASSERT_NE(preset, nullptr) << errors;
    EXPECT_EQ(preset->pass_count, 1);
    EXPECT_EQ(preset->passes[1].shader_path, dir + "/plain.glsl");
    EXPECT_TRUE(gl.IsProgram(preset->passes[1].program));
    EXPECT_GE(preset->passes[1].vertex_coord, 0);
    EXPECT_GE(preset->passes[1].input.tex_coord, 0);
    EXPECT_GE(preset->passes[1].input.texture, 0);
    EXPECT_GE(preset->passes[1].mvp_matrix, 0);
    EXPECT_EQ(preset->passes[1].orig.texture, -1);
    EXPECT_EQ(preset->history_depth, 0);
    shader_preset_free(preset);
}

// '@' in the expected text stands for the test folder. Shader counts 0 and 21 are both refused as
// unreadable. A count of 2 with only shader0 names shader1 as missing. A missing shader file gives
// two lines: the read failure, then the pass failure.
TEST(ShaderPresetLoad, PresetsThatCannotBeUsedGiveNone) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_load");
    write_test_file(dir + "/pass.glsl", pass_through_shader());
    const struct {
        const char* name;
        const char* text;
        const char* error;  // after the folder
    } cases[] = {
        {"zero.glslp", "shaders = 0\nshader0 = pass.glsl\n", "Unable to read file '@/zero.glslp'\n"},
        {"many.glslp", "shaders = 21\nshader0 = pass.glsl\n", "Unable to read file '@/many.glslp'\n"},
        {"no_path.glslp", "shaders = 2\nshader0 = pass.glsl\n", "shader1 attribute missing\n"},
        {"gone.glslp", "shaders = 1\nshader0 = gone.glsl\n",
         "Unable to read file '@/gone.glsl'\nCouldn't read shader in file '@/gone.glsl'\n"},
    };
    // Counted once before the loop. Each failing load must leave the count unchanged, and that is
    // checked after every case.
    gl_object_counts before = count_gl_objects();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_test_file(dir + "/" + c.name, c.text);
        std::string errors;
        EXPECT_EQ(load_preset(dir + "/" + c.name, &errors), nullptr);
        std::string expected = c.error;
        // Replaces every '@' with the folder. This assumes the folder path itself contains no '@'.
        for (size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, dir);
        EXPECT_EQ(errors, expected);
        EXPECT_EQ(count_gl_objects(), before);
    }
    std::string errors;
    // A preset file that does not exist gives a single read error.
    EXPECT_EQ(load_preset(dir + "/missing.glslp", &errors), nullptr);
    EXPECT_EQ(errors, "Unable to read file '" + dir + "/missing.glslp'\n");
}

// A file that includes itself must stop with a cycle error instead of recursing, and the pass then
// fails.
TEST(ShaderPresetLoad, SelfIncludingShaderFailsThePass) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_load");
    write_test_file(dir + "/loop.glsl", "#version 330\n#include \"loop.glsl\"\n");
    std::string errors;
    EXPECT_EQ(load_preset(dir + "/loop.glsl", &errors), nullptr);
    EXPECT_EQ(errors, "Shader include cycle in file '" + dir + "/loop.glsl'\nCouldn't read shader in file '" + dir +
                          "/loop.glsl'\n");
}

// The two earlier passes compile and a lookup texture is named before the third pass fails.
// Everything made for them must be gone, so the counts match. The rfind(..., 0) == 0 test checks
// only that the errors begin with the compile message.
TEST(ShaderPresetLoad, CompileErrorFailsTheLoadAndFreesEverything) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_load");
    write_test_file(dir + "/good.glsl", pass_through_shader());
    write_test_file(dir + "/bad.glsl", preset_shader("", "FragColor = undeclared_thing;"));
    write_test_file(dir + "/p.glslp",
                    "shaders = 3\nshader0 = good.glsl\nshader1 = good.glsl\nshader2 = bad.glsl\n"
                    "textures = table\ntable = nothing.png\n");
    gl_object_counts before = count_gl_objects();
    std::string errors;
    EXPECT_EQ(load_preset(dir + "/p.glslp", &errors), nullptr);
    EXPECT_EQ(errors.rfind("Error compiling fragment shader in file '" + dir + "/bad.glsl':\n", 0), 0u) << errors;
    EXPECT_EQ(count_gl_objects(), before);
}

TEST(ShaderPresetLoad, ParameterFromThePresetIsClampedToThePragmaRange) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_load");
    write_test_file(dir + "/p.glsl",
                    "#version 330\n"
                    "#pragma parameter level \"Level\" 0.25 0.0 0.5\n"
                    "#pragma parameter floor_level \"Floor\" 0.1 0.2 1.0\n" +
                        preset_shader("#ifdef PARAMETER_UNIFORM\nuniform float level;\nuniform float floor_level;\n#endif",
                                      "FragColor = vec4(level, floor_level, 0.0, 1.0);", false));
    write_test_file(dir + "/p.glslp", "shaders = 1\nshader0 = p.glsl\nparameters = level\nlevel = 0.9\n");
    std::string errors;
    shader_preset* preset = load_preset(dir + "/p.glslp", &errors);
    ASSERT_NE(preset, nullptr) << errors;
    ASSERT_EQ(preset->parameters.size(), 2u);
    EXPECT_FLOAT_EQ(preset->parameters[0].value, 0.5f);
    EXPECT_FLOAT_EQ(preset->parameters[1].value, 0.2f);

    test_target target(4, 4);
    uint32_t texture = upload_picture(pattern_picture(4, 4, 1));
    gl_source source{texture, 4, 4};
    shader_preset_render(preset, &source, 0, 0, 4, 4);
    uint32_t pixel = target.read().at(1, 1);
    // The shader writes 0.5 and 0.2 as colours. 0.5 x 255 = 127.5 is read as about 128, and 0.2 x
    // 255 = 51, each within 1 to allow for rounding.
    EXPECT_NEAR((int)(pixel & 0xFF), 128, 1);
    EXPECT_NEAR((int)(pixel >> 8 & 0xFF), 51, 1);
    EXPECT_EQ(gl.GetError(), (GLenum)GL_NO_ERROR);
    shader_preset_free(preset);
    gl.DeleteTextures(1, &texture);
}

// A 3 x 2 image: rows of 3- and 1-channel pixels are not 4-byte multiples.
std::vector<uint8_t> lut_pixels(int channels) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 6; i++)
        for (int c = 0; c < channels; c++) pixels.push_back((uint8_t)(20 + i * 30 + c * 7));
    return pixels;
}

// Expected shown texel by channel count. One channel fills red only, with alpha 255. Two channels
// repeat the first in R, G and B and use the second as alpha. Three channels get alpha 255. For
// example, 3 channels at i = 0 give (20, 27, 34, 255).
uint32_t expected_lut_texel(int channels, int i) {
    auto v = [&](int c) { return (uint32_t)(uint8_t)(20 + i * 30 + c * 7); };
    switch (channels) {
    case 1: return v(0) | 0xFF000000u;
    case 2: return v(0) | v(0) << 8 | v(0) << 16 | v(1) << 24;
    case 3: return v(0) | v(1) << 8 | v(2) << 16 | 0xFF000000u;
    default: return v(0) | v(1) << 8 | v(2) << 16 | v(3) << 24;
    }
}

TEST(ShaderPresetLoad, LookupTexturesAreLoadedAndSampled) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_load");
    write_test_file(dir + "/lut.glsl", preset_shader("uniform sampler2D table;", "FragColor = texture(table, vTex);"));
    for (int channels = 1; channels <= 4; channels++) {
        SCOPED_TRACE(channels);
        std::vector<uint8_t> pixels = lut_pixels(channels);
        std::string png = dir + "/table" + std::to_string(channels) + ".png";
        ASSERT_TRUE(stbi_write_png(png.c_str(), 3, 2, channels, pixels.data(), 3 * channels));
        std::string preset_path = dir + "/lut" + std::to_string(channels) + ".glslp";
        write_test_file(preset_path, "shaders = 1\nshader0 = lut.glsl\ntextures = table\ntable = table" +
                                         std::to_string(channels) + ".png\n");
        std::string errors;
        shader_preset* preset = load_preset(preset_path, &errors);
        ASSERT_NE(preset, nullptr) << errors;
        EXPECT_EQ(errors, "");
        ASSERT_EQ(preset->luts.size(), 1u);
        EXPECT_GE(preset->passes[1].lut[0], 0);

        // The target is the lookup texture's size, 3 x 2, so each shown pixel samples one lookup
        // texel.
        test_target target(3, 2);
        uint32_t texture = upload_picture(pattern_picture(3, 2, 9));
        gl_source source{texture, 3, 2};
        shader_preset_render(preset, &source, 0, 0, 3, 2);
        test_picture shown = target.read();
        // Index i maps to column i % 3 and row i / 3, top row first.
        for (int i = 0; i < 6; i++) EXPECT_EQ(shown.at(i % 3, i / 3), expected_lut_texel(channels, i)) << i;
        EXPECT_EQ(gl.GetError(), (GLenum)GL_NO_ERROR);
        shader_preset_free(preset);
        gl.DeleteTextures(1, &texture);
    }
}

// Writes a PNG chunk: a big-endian length counting only the data, the type and data, then a
// big-endian CRC-32 over type and data.
void append_chunk(std::string* png, const char* type, const std::string& data) {
    auto be32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png->push_back((char)(v >> shift));
    };
    be32((uint32_t)data.size());
    std::string body = std::string(type, 4) + data;
    png->append(body);
    be32((uint32_t)crc32(0, (const Bytef*)body.data(), (uInt)body.size()));
}

// A 2 x 1 RGB image with 16 bits per channel.
std::string png_16_bit(const uint16_t (&samples)[6]) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header("\0\0\0\x02\0\0\0\x01\x10\x02\0\0\0", 13);
    append_chunk(&png, "IHDR", header);
    // Each scanline begins with filter byte 0. Each 16-bit sample is then written high byte first.
    std::string row(1, '\0');
    for (uint16_t sample : samples) row += std::string{(char)(sample >> 8), (char)sample};
    // compressBound sizes the buffer, and compress shrinks `size` to the packed length, which the
    // resize keeps.
    uLongf size = compressBound((uLong)row.size());
    std::string packed(size, '\0');
    compress((Bytef*)packed.data(), &size, (const Bytef*)row.data(), (uLong)row.size());
    packed.resize(size);
    append_chunk(&png, "IDAT", packed);
    append_chunk(&png, "IEND", "");
    return png;
}

TEST(ShaderPresetLoad, SixteenBitLookupTexturesAreReducedToEightBits) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_load");
    write_test_file(dir + "/lut.glsl", preset_shader("uniform sampler2D table;", "FragColor = texture(table, vTex);"));
    write_test_file(dir + "/deep.png", png_16_bit({0xABCD, 0x1234, 0xFF00, 0x0000, 0x8080, 0x7FFF}));
    write_test_file(dir + "/p.glslp", "shaders = 1\nshader0 = lut.glsl\ntextures = table\ntable = deep.png\n");
    std::string errors;
    shader_preset* preset = load_preset(dir + "/p.glslp", &errors);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(errors, "");
    test_target target(2, 1);
    uint32_t texture = upload_picture(pattern_picture(2, 1, 0));
    gl_source source{texture, 2, 1};
    shader_preset_render(preset, &source, 0, 0, 2, 1);
    test_picture shown = target.read();
    // The high byte of each sample is kept without rounding, so 0xABCD becomes 0xAB and 0x7FFF
    // becomes 0x7F rather than 0x80. The result is R 0xAB, G 0x12, B 0xFF with alpha 255, which is
    // 0xFFFF12AB.
    EXPECT_EQ(shown.at(0, 0), 0xFFFF12ABu);
    EXPECT_EQ(shown.at(1, 0), 0xFF7F8000u);
    shader_preset_free(preset);
    gl.DeleteTextures(1, &texture);
}

// A pass that wants six frames back keeps them even when a later pass
// only asks for one.
TEST(ShaderPresetLoad, HistoryDepthServesTheDeepestPass) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_load");
    write_test_file(dir + "/deep.glsl", preset_shader("uniform sampler2D Prev6Texture;",
                                                      "FragColor = texture(Prev6Texture, vTex);"));
    write_test_file(dir + "/near.glsl", preset_shader("uniform sampler2D PrevTexture;",
                                                      "FragColor = texture(PrevTexture, vTex);"));
    write_test_file(dir + "/p.glslp", "shaders = 2\nshader0 = deep.glsl\nshader1 = near.glsl\n");
    shader_preset* preset = load_preset(dir + "/p.glslp");
    ASSERT_NE(preset, nullptr);
    // The first pass asks for Prev6Texture and the second only for PrevTexture, and the loaded
    // depth is 7. Seven history slots hold textures, and slot 0's texture is 0.
    EXPECT_EQ(preset->history_depth, 7);
    int made = 0;
    for (const shader_history_slot& slot : preset->history) made += gl.IsTexture(slot.texture) ? 1 : 0;
    EXPECT_EQ(made, 7);
    EXPECT_EQ(preset->history[0].texture, 0u);
    shader_preset_free(preset);
}

// Needs no GL context. The pid keeps concurrent runs apart. exe_dir is joined to the name without
// a separator, so it is expected to end with one.
TEST(ShaderPresetLoad, BundledShadersAreLookedForBesideTheExecutable) {
    char exe_dir[1024];
    exe_dir_path(exe_dir, sizeof exe_dir);
    std::string name = "assets/shaders/preset_test_" + std::to_string(::getpid()) + ".glsl";
    // Before the file exists beside the executable, the name comes back unchanged.
    EXPECT_EQ(shader_resolve_path(name.c_str()), name);
    std::filesystem::create_directories(std::string(exe_dir) + "assets/shaders");
    write_test_file(exe_dir + name, "x");
    EXPECT_EQ(shader_resolve_path(name.c_str()), exe_dir + name);
    std::remove((exe_dir + name).c_str());
    // A path outside assets/shaders comes back unchanged here.
    EXPECT_EQ(shader_resolve_path("shaders/other.glsl"), "shaders/other.glsl");
}

// A lookup texture that is missing or not a PNG prints an error, but the preset still loads with
// an existing, empty texture object.
TEST(ShaderPresetLoad, UnreadableLookupTextureStaysEmpty) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_load");
    write_test_file(dir + "/lut.glsl", preset_shader("uniform sampler2D table;", "FragColor = texture(table, vTex);"));
    write_test_file(dir + "/not_png.png", "GIF89a this is no PNG at all");
    const char* const files[] = {"missing.png", "not_png.png"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        write_test_file(dir + "/p.glslp", std::string("shaders = 1\nshader0 = lut.glsl\ntextures = table\ntable = ") +
                                              file + "\n");
        std::string errors;
        shader_preset* preset = load_preset(dir + "/p.glslp", &errors);
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(errors, "Unable to read PNG '" + dir + "/" + file + "'\n");
        EXPECT_TRUE(gl.IsTexture(preset->luts[0].texture));

        test_target target(2, 2);
        // Clearing to white first means a black result comes from the shader sampling the empty
        // texture, not from the target's initial clear.
        gl.ClearColor(1, 1, 1, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        uint32_t texture = upload_picture(pattern_picture(2, 2, 3));
        gl_source source{texture, 2, 2};
        shader_preset_render(preset, &source, 0, 0, 2, 2);
        EXPECT_EQ(target.read().at(0, 0), 0xFF000000u);  // an empty texture samples as opaque black
        shader_preset_free(preset);
        gl.DeleteTextures(1, &texture);
    }
}

TEST(ShaderPresetLoad, FreeLeavesNoneOfThePresetsObjects) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_load");
    write_test_file(dir + "/prev.glsl",
                    preset_shader("uniform sampler2D PrevTexture;\nuniform sampler2D Prev3Texture;\nuniform sampler2D table;",
                                  "FragColor = texture(PrevTexture, vTex) + texture(Prev3Texture, vTex) + "
                                  "texture(table, vTex) + texture(Texture, vTex);"));
    std::vector<uint8_t> pixels = lut_pixels(4);
    ASSERT_TRUE(stbi_write_png((dir + "/t.png").c_str(), 3, 2, 4, pixels.data(), 12));
    write_test_file(dir + "/p.glslp",
                    "shaders = 2\nshader0 = prev.glsl\nshader1 = prev.glsl\ntextures = table\ntable = t.png\n");
    uint32_t texture = upload_picture(pattern_picture(8, 8, 1));
    // Counted after the caller's texture is uploaded, so only the preset's own objects can change
    // the count. Prev3Texture makes the history depth 4.
    gl_object_counts before = count_gl_objects();
    shader_preset* preset = load_preset(dir + "/p.glslp");
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->history_depth, 4);
    {
        test_target target(16, 16);
        gl_source source{texture, 8, 8};
        // Ten frames are drawn so the history textures are all cycled through. The target lives in
        // its own block, so its objects are deleted before the count.
        for (int frame = 0; frame < 10; frame++) shader_preset_render(preset, &source, 0, 0, 16, 16);
    }
    shader_preset_free(preset);
    EXPECT_EQ(count_gl_objects(), before);
    // The caller's picture is still the caller's.
    EXPECT_TRUE(gl.IsTexture(texture));
    gl.DeleteTextures(1, &texture);
}

}  // namespace
