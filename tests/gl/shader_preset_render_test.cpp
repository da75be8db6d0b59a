// Drawing through presets: pass sizes, what the passes see, earlier frames,
// filtering, and no objects left behind over many frames.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/config/host_config.h"
#include "tests/gl/shader_preset_fixture.h"
#include "tests/support/gl_test_context.h"

namespace {

// Every call overwrites p.glslp in dir. Parse errors from load_preset go into the failure message,
// and a null result is still returned so the caller's ASSERT can stop the test.
shader_preset* load_text_preset(const std::string& dir, const std::string& text) {
    write_test_file(dir + "/p.glslp", text);
    std::string errors;
    shader_preset* preset = load_preset(dir + "/p.glslp", &errors);
    EXPECT_NE(preset, nullptr) << errors;
    return preset;
}

// Output pixel (x, y) copies source pixel (x / factor, y / factor). With factor 2, output (5, 3)
// reads source (2, 1). This gives the expected content of a 2x source-scaled pass drawn without
// blending.
test_picture nearest_upscale(const test_picture& picture, int factor) {
    test_picture out;
    out.width = picture.width * factor;
    out.height = picture.height * factor;
    out.rgba.resize((size_t)out.width * out.height * 4);
    for (int y = 0; y < out.height; y++)
        for (int x = 0; x < out.width; x++)
            std::copy_n(&picture.rgba[((size_t)(y / factor) * picture.width + x / factor) * 4], 4,
                        &out.rgba[((size_t)y * out.width + x) * 4]);
    return out;
}

TEST(ShaderPresetRender, PassThroughShowsTheSourceInTheViewportAndRestoresState) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_render");
    write_test_file(dir + "/pass.glsl", pass_through_shader());
    // A lone .glsl file is passed instead of a .glslp, and loading is expected to succeed.
    shader_preset* preset = load_preset(dir + "/pass.glsl");
    ASSERT_NE(preset, nullptr);
    test_picture picture = pattern_picture(256, 224, 5);
    uint32_t texture = upload_picture(picture);
    test_target target(300, 260);
    // An odd viewport and texture unit are set here so the checks after rendering can show both
    // were restored.
    gl.Viewport(1, 2, 3, 4);
    gl.ActiveTexture(GL_TEXTURE3);

    gl_source source{texture, 256, 224};
    // The output rectangle is 256x224 at x = 10, y = 20 inside the 300x260 target.
    shader_preset_render(preset, &source, 10, 20, 256, 224);

    // program starts at -1, so a query that wrote nothing cannot pass as 0.
    GLint draw_framebuffer = 0, viewport[4] = {}, program = -1, active = 0;
    gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_framebuffer);
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ((uint32_t)draw_framebuffer, target.framebuffer);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[3], 4);
    // Rendering is expected to leave no program bound.
    EXPECT_EQ(program, 0);
    EXPECT_EQ(active, GL_TEXTURE3);
    EXPECT_EQ(gl.GetError(), (GLenum)GL_NO_ERROR);

    test_picture shown = target.read();
    // Viewport y counts from the bottom: the picture's top row sits 20 rows
    // below the target's top less the margin above it.
    int top = 260 - 20 - 224;
    int mismatches = 0;
    for (int y = 0; y < 224; y++)
        for (int x = 0; x < 256; x++) mismatches += shown.at(10 + x, top + y) != picture.at(x, y);
    EXPECT_EQ(mismatches, 0);
    // (5, 100) lies left of x = 10 and (100, 5) lies above row 16. Both must stay opaque black, so
    // nothing was drawn outside the rectangle.
    EXPECT_EQ(shown.at(5, 100), 0xFF000000u);
    EXPECT_EQ(shown.at(100, 5), 0xFF000000u);
    shader_preset_free(preset);
    gl.DeleteTextures(1, &texture);
}

// Expected pass 0 sizes from a 256x224 source and a 640x480 viewport are as follows. scale 2 gives
// 512x448. scale_x 1.5 alone gives 384 across with y left at scale 1, so 224. Viewport 0.5 gives
// 320x240, and absolute gives 100x50. No keys gives the source size, and scale 0 ends at 1x1.
TEST(ShaderPresetRender, PassSizesFollowTheirScaleTypes) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_render");
    write_test_file(dir + "/pass.glsl", pass_through_shader());
    const struct {
        const char* keys;
        int width, height;
    } cases[] = {
        {"scale_type0 = source\nscale0 = 2\n", 512, 448},
        {"scale_type0 = SOURCE\nscale_x0 = 1.5\n", 384, 224},
        {"scale_type0 = viewport\nscale0 = 0.5\n", 320, 240},
        {"scale_type_x0 = absolute\nscale_x0 = 100\nscale_type_y0 = absolute\nscale_y0 = 50\n", 100, 50},
        {"", 256, 224},
        {"scale_type0 = source\nscale0 = 0\n", 1, 1},
    };
    test_picture picture = pattern_picture(256, 224, 2);
    uint32_t texture = upload_picture(picture);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        shader_preset* preset =
            load_text_preset(dir, std::string("shaders = 2\nshader0 = pass.glsl\nshader1 = pass.glsl\n") + c.keys);
        ASSERT_NE(preset, nullptr);
        test_target target(640, 480);
        gl_source source{texture, 256, 224};
        shader_preset_render(preset, &source, 0, 0, 640, 480);
        EXPECT_EQ(gl.GetError(), (GLenum)GL_NO_ERROR);
        GLint width = 0, height = 0;
        // The texture's real level-0 size is read back, not just the recorded width, so a record
        // that disagrees with the allocation is caught.
        gl.BindTexture(GL_TEXTURE_2D, preset->passes[1].texture);
        gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(preset->passes[1].width, c.width);
        EXPECT_EQ(preset->passes[1].height, c.height);
        // The last pass has no scale type: it fills the viewport.
        EXPECT_EQ(preset->passes[2].width, 640);
        EXPECT_EQ(preset->passes[2].height, 480);
        // Only the 2x case also checks texel content against nearest_upscale.
        if (c.width == 512) {
            test_picture intermediate = read_texture(preset->passes[1].texture);
            EXPECT_TRUE(intermediate.rgba == nearest_upscale(picture, 2).rgba);
        }
        shader_preset_free(preset);
    }
    gl.DeleteTextures(1, &texture);
}

TEST(ShaderPresetRender, FloatAndSrgbIntermediatesKeepThePicture) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_render");
    write_test_file(dir + "/pass.glsl", pass_through_shader());
    test_picture picture = pattern_picture(40, 30, 7);
    uint32_t texture = upload_picture(picture);
    // Each key gives pass 0 a float or an sRGB intermediate. The round trip is expected to stay
    // within 2 per channel.
    for (const char* key : {"float_framebuffer0 = true\n", "srgb_framebuffer0 = true\n"}) {
        SCOPED_TRACE(key);
        shader_preset* preset =
            load_text_preset(dir, std::string("shaders = 2\nshader0 = pass.glsl\nshader1 = pass.glsl\n") + key);
        ASSERT_NE(preset, nullptr);
        test_target target(40, 30);
        gl_source source{texture, 40, 30};
        shader_preset_render(preset, &source, 0, 0, 40, 30);
        EXPECT_EQ(gl.GetError(), (GLenum)GL_NO_ERROR);
        // GL_FRAMEBUFFER_SRGB, used for the sRGB pass, must be off again after rendering.
        EXPECT_EQ(gl.IsEnabled(GL_FRAMEBUFFER_SRGB), GL_FALSE);
        test_picture shown = target.read();
        int worst = 0;
        for (size_t i = 0; i < shown.rgba.size(); i++)
            worst = std::max(worst, std::abs((int)shown.rgba[i] - (int)picture.rgba[i]));
        EXPECT_LE(worst, 2);
        shader_preset_free(preset);
    }
    gl.DeleteTextures(1, &texture);
}

TEST(ShaderPresetRender, LaterPassesSeeEarlierOutputsAndTheOriginal) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_render");
    // invert writes 1 - colour, red ignores its input, and mix samples three different inputs.
    write_test_file(dir + "/invert.glsl", preset_shader("", "FragColor = vec4(1.0 - texture(Texture, vTex).rgb, 1.0);"));
    write_test_file(dir + "/red.glsl", preset_shader("", "FragColor = vec4(1.0, 0.0, 0.0, 1.0);"));
    write_test_file(dir + "/mix.glsl",
                    preset_shader("uniform sampler2D Pass1Texture;\nuniform sampler2D PassPrev2Texture;\n"
                                  "uniform sampler2D OrigTexture;",
                                  "FragColor = vec4(texture(Pass1Texture, vTex).r, texture(PassPrev2Texture, vTex).g,"
                                  " texture(OrigTexture, vTex).b, 1.0);"));
    shader_preset* preset = load_text_preset(
        dir, "shaders = 3\nshader0 = invert.glsl\nshader1 = red.glsl\nshader2 = mix.glsl\n");
    ASSERT_NE(preset, nullptr);
    test_picture picture = pattern_picture(32, 16, 4);
    uint32_t texture = upload_picture(picture);
    test_target target(32, 16);
    gl_source source{texture, 32, 16};
    shader_preset_render(preset, &source, 0, 0, 32, 16);
    EXPECT_EQ(gl.GetError(), (GLenum)GL_NO_ERROR);
    test_picture shown = target.read();
    int mismatches = 0;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 32; x++) {
            uint32_t p = picture.at(x, y);
            // The expected pixel takes red from Pass1Texture, the inverted output of pass 0. Green
            // comes from PassPrev2Texture, two passes before mix, which is again the inverted pass
            // 0 output and not red's. Blue comes from the original. For p = 0x00332211, the
            // expected value is 0xFF33DDEE.
            uint32_t expected = (255 - (p & 0xFF)) | (255 - (p >> 8 & 0xFF)) << 8 | (p & 0xFF0000) | 0xFF000000u;
            mismatches += shown.at(x, y) != expected;
        }
    EXPECT_EQ(mismatches, 0);
    shader_preset_free(preset);
    gl.DeleteTextures(1, &texture);
}

// Preset shaders declare the counters as int, uint or float.
TEST(ShaderPresetRender, FrameCountHonoursItsModulus) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_render");
    uint32_t texture = upload_picture(pattern_picture(2, 2, 0));
    for (const char* type : {"int", "uint", "float"}) {
        SCOPED_TRACE(type);
        std::string t = type;
        write_test_file(dir + "/count.glsl",
                        preset_shader("uniform " + t + " FrameCount;\nuniform " + t + " FrameDirection;",
                                      "FragColor = vec4(float(FrameCount) / 255.0, "
                                      "float(FrameDirection) / 255.0, 0.0, 1.0);"));
        // frame_count_mod0 = 3 should wrap FrameCount as 0, 1, 2, 0, 1, 2, 0 over seven frames.
        shader_preset* preset = load_text_preset(dir, "shaders = 1\nshader0 = count.glsl\nframe_count_mod0 = 3\n");
        ASSERT_NE(preset, nullptr);
        test_target target(2, 2);
        gl_source source{texture, 2, 2};
        const uint32_t expected[] = {0, 1, 2, 0, 1, 2, 0};
        for (uint32_t frame = 0; frame < 7; frame++) {
            shader_preset_render(preset, &source, 0, 0, 2, 2);
            uint32_t pixel = target.read().at(0, 0);
            EXPECT_EQ(pixel & 0xFF, expected[frame]) << frame;
            EXPECT_EQ(pixel >> 8 & 0xFF, 1u);
        }
        // The preset's own count is not wrapped: seven renders give 7.
        EXPECT_EQ(preset->frame_count, 7u);
        EXPECT_EQ(gl.GetError(), (GLenum)GL_NO_ERROR);
        shader_preset_free(preset);
    }
    gl.DeleteTextures(1, &texture);
}

// The presenter re-uploads its one frame texture every frame; the earlier
// frames must come from the preset's own copies.
TEST(ShaderPresetRender, PrevShowsEarlierFrames) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_render");
    const struct {
        const char* set;
        int frames_back;
    } cases[] = {{"Prev", 1}, {"Prev1", 2}, {"Prev6", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        std::string name = c.set;
        // Red from this frame, green and blue from the earlier one.
        write_test_file(dir + "/prev.glsl",
                        preset_shader("uniform sampler2D " + name + "Texture;",
                                      "FragColor = vec4(texture(Texture, vTex).r, texture(" + name +
                                          "Texture, vTex).gb, 1.0);"));
        shader_preset* preset = load_text_preset(dir, "shaders = 1\nshader0 = prev.glsl\n");
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(preset->history_depth, c.frames_back);
        uint32_t texture = 0;
        std::vector<test_picture> frames;
        test_target target(24, 16);
        for (int frame = 0; frame < 12; frame++) {
            // Each frame's pattern seed differs, for example 1, 18, 35, so a stale copy would not
            // match.
            frames.push_back(pattern_picture(24, 16, (uint8_t)(frame * 17 + 1)));
            // upload_picture reuses the same texture object each frame, so earlier contents exist
            // only in the preset's copies.
            texture = upload_picture(frames.back(), texture);
            gl_source source{texture, 24, 16};
            shader_preset_render(preset, &source, 0, 0, 24, 16);
            // History is not compared until enough frames have been drawn to fill it.
            if (frame < c.frames_back) continue;
            test_picture expected = frames[(size_t)(frame - c.frames_back)];
            // Worked example: Prev1 at frame 5 expects green and blue from frame 3 and red from
            // frame 5.
            for (size_t i = 0; i < expected.rgba.size(); i += 4) expected.rgba[i] = frames.back().rgba[i];
            EXPECT_TRUE(target.read().rgba == expected.rgba) << "frame " << frame;
        }
        EXPECT_EQ(gl.GetError(), (GLenum)GL_NO_ERROR);
        shader_preset_free(preset);
        // Freeing the preset must not delete the caller's source texture.
        EXPECT_TRUE(gl.IsTexture(texture));
        gl.DeleteTextures(1, &texture);
    }
}

// A black and a white texel are stretched over 8 pixels. Any red byte strictly between 0 and 255
// means the texels were blended.
TEST(ShaderPresetRender, FilterLinearFalseForcesNearestOverTheSetting) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_render");
    write_test_file(dir + "/pass.glsl", pass_through_shader());
    test_picture picture;
    picture.width = 2;
    picture.height = 1;
    picture.rgba = {0, 0, 0, 255, 255, 255, 255, 255};
    uint32_t texture = upload_picture(picture);
    uint8_t saved = g_config.linear_filtering;
    // With global linear filtering on, an absent key is expected to blend, filter_linear0 = false
    // must stay sharp, and true blends.
    g_config.linear_filtering = 1;
    const struct {
        const char* keys;
        bool blended;
    } cases[] = {{"", true}, {"filter_linear0 = false\n", false}, {"filter_linear0 = true\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        shader_preset* preset = load_text_preset(dir, std::string("shaders = 1\nshader0 = pass.glsl\n") + c.keys);
        ASSERT_NE(preset, nullptr);
        test_target target(8, 1);
        gl_source source{texture, 2, 1};
        shader_preset_render(preset, &source, 0, 0, 8, 1);
        test_picture shown = target.read();
        int between = 0;
        for (int x = 0; x < 8; x++) {
            uint32_t red = shown.at(x, 0) & 0xFF;
            between += red != 0 && red != 255;
        }
        EXPECT_EQ(between > 0, c.blended);
        shader_preset_free(preset);
    }
    // With the setting off and no key, pixel 3 sits at 3.5/8 of the width, which falls in the
    // black texel under nearest sampling. The original setting is restored afterwards.
    g_config.linear_filtering = 0;
    shader_preset* preset = load_text_preset(dir, "shaders = 1\nshader0 = pass.glsl\n");
    ASSERT_NE(preset, nullptr);
    test_target target(8, 1);
    gl_source source{texture, 2, 1};
    shader_preset_render(preset, &source, 0, 0, 8, 1);
    EXPECT_EQ(target.read().at(3, 0) & 0xFF, 0u);
    shader_preset_free(preset);
    g_config.linear_filtering = saved;
    gl.DeleteTextures(1, &texture);
}

// Counts are taken three times: before loading, after eight warm-up frames have created the
// intermediate and history textures, and after 1000 more frames. Later frames must neither add nor
// lose objects, and freeing must return to the first count.
TEST(ShaderPresetRender, ThousandFramesWithHistoryLeaveNoTextureBehind) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, 64, 64, 3, 3);
    std::string dir = test_temp_dir("preset_render");
    write_test_file(dir + "/prev.glsl",
                    preset_shader("uniform sampler2D PrevTexture;\nuniform sampler2D Prev2Texture;",
                                  "FragColor = 0.5 * texture(PrevTexture, vTex) + 0.5 * texture(Prev2Texture, vTex);"));
    write_test_file(dir + "/pass.glsl", pass_through_shader());
    uint32_t texture = upload_picture(pattern_picture(16, 16, 0));
    test_target target(32, 32);
    gl_object_counts before_load = count_gl_objects();
    shader_preset* preset = load_text_preset(
        dir, "shaders = 2\nshader0 = prev.glsl\nscale_type0 = source\nscale0 = 2\nshader1 = pass.glsl\n");
    ASSERT_NE(preset, nullptr);
    gl_source source{texture, 16, 16};
    for (int frame = 0; frame < 8; frame++) shader_preset_render(preset, &source, 0, 0, 32, 32);
    gl_object_counts settled = count_gl_objects();
    for (int frame = 0; frame < 1000; frame++) {
        // A picture of another size now and then re-specifies the copies.
        source.width = source.height = frame % 100 == 99 ? 8 : 16;
        shader_preset_render(preset, &source, 0, 0, 32, 32);
    }
    EXPECT_EQ(count_gl_objects(), settled);
    EXPECT_EQ(gl.GetError(), (GLenum)GL_NO_ERROR);
    shader_preset_free(preset);
    EXPECT_EQ(count_gl_objects(), before_load);
    gl.DeleteTextures(1, &texture);
}

}  // namespace
