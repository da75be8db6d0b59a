// Shared pieces of the shader preset tests that draw: preset shaders in the
// usual one-file form, a picture texture, a render target and object counts.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/video/gl_api.h"
#include "host/shaders/shader_preset.h"
#include "tests/support/test_paths.h"

// A preset shader: `fragment_body` is the body of main() that sets FragColor
// from vTex (and whatever uniforms `declarations` adds).
inline std::string preset_shader(const std::string& declarations, const std::string& fragment_body,
                                 bool with_version = true) {
    return std::string(with_version ? "#version 330\n" : "") +
           "#if defined(VERTEX)\n"
           "in vec4 VertexCoord;\n"
           "in vec2 TexCoord;\n"
           "out vec2 vTex;\n"
           "uniform mat4 MVPMatrix;\n"
           "void main() {\n"
           "    gl_Position = MVPMatrix * VertexCoord;\n"
           "    vTex = TexCoord;\n"
           "}\n"
           "#elif defined(FRAGMENT)\n"
           "in vec2 vTex;\n"
           "out vec4 FragColor;\n"
           "uniform sampler2D Texture;\n"
           "uniform vec2 InputSize;\n"
           "uniform vec2 TextureSize;\n"
           "uniform vec2 OutputSize;\n" +
           declarations + "\nvoid main() {\n    " + fragment_body + "\n}\n#endif\n";
}

inline std::string pass_through_shader(bool with_version = true) {
    return preset_shader("", "FragColor = texture(Texture, vTex);", with_version);
}

// RGBA bytes, top row first.
struct test_picture {
    // rgba holds width x height pixels of 4 bytes, rows top first.
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Packs the pixel as R | G << 8 | B << 16 | A << 24, the same layout hd_reference_pixel and
    // rgba() use. There is no bounds check.
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgba[((size_t)y * width + x) * 4];
        return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    }
};

// Each channel is its own function of x, y and seed, wrapping modulo 256, with alpha 255. For
// example, seed 1 at (0, 0) gives (1, 3, 11, 255).
inline test_picture pattern_picture(int width, int height, uint8_t seed) {
    test_picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.resize((size_t)width * height * 4);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            uint8_t* p = &picture.rgba[((size_t)y * width + x) * 4];
            p[0] = (uint8_t)(x * 7 + seed);
            p[1] = (uint8_t)(y * 5 + seed * 3);
            p[2] = (uint8_t)((x ^ y) + seed * 11);
            p[3] = 255;
        }
    return picture;
}

// The picture in a new texture, top row first, as the presenter uploads it.
inline uint32_t upload_picture(const test_picture& picture, uint32_t texture = 0) {
    // A texture of 0 makes a new one. Otherwise the given texture is re-specified at the picture's
    // size.
    if (!texture) gl.GenTextures(1, &texture);
    // Binds on unit 0 and unbinds at the end, so texture unit 0's binding is left at 0.
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  picture.rgba.data());
    // Nearest filtering makes each sample one exact texel, so tests can compare exact bytes.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// A framebuffer standing in for the window.
struct test_target {
    uint32_t framebuffer = 0, texture = 0;
    int width = 0, height = 0;

    // After construction the framebuffer stays bound to GL_FRAMEBUFFER, cleared to opaque black.
    // That is where the tests' draws land, and a test that clears to another colour must do it
    // after constructing the target.
    test_target(int w, int h) : width(w), height(h) {
        gl.GenTextures(1, &texture);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.BindTexture(GL_TEXTURE_2D, 0);
        gl.GenFramebuffers(1, &framebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    // Rebinds the default framebuffer before deleting, so no deleted framebuffer stays bound.
    ~test_target() {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.DeleteFramebuffers(1, &framebuffer);
        gl.DeleteTextures(1, &texture);
    }
    // What the window shows, top row first.
    test_picture read() const {
        test_picture picture;
        picture.width = width;
        picture.height = height;
        picture.rgba.resize((size_t)width * height * 4);
        // glReadPixels returns the bottom row first. The loop flips the rows, so result row y is
        // GL row height - 1 - y.
        std::vector<uint8_t> rows(picture.rgba.size());
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        // Alignment 1 keeps rows tightly packed, matching the buffer size.
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        for (int y = 0; y < height; y++)
            std::copy_n(&rows[(size_t)(height - 1 - y) * width * 4], (size_t)width * 4,
                        &picture.rgba[(size_t)y * width * 4]);
        return picture;
    }
};

// Texture contents, row 0 first (the top of the picture for pass outputs).
inline test_picture read_texture(uint32_t texture) {
    // No flip is needed here: glGetTexImage gives row 0 first. The size comes from level 0. The
    // texture is bound on whatever unit is active and unbound afterwards.
    test_picture picture;
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &picture.width);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &picture.height);
    picture.rgba.resize((size_t)picture.width * picture.height * 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    gl.BindTexture(GL_TEXTURE_2D, 0);
    return picture;
}

// Live GL objects among the first names handed out.
struct gl_object_counts {
    int textures = 0, framebuffers = 0, programs = 0, buffers = 0;
    // A defaulted comparison, so EXPECT_EQ can compare whole counts.
    bool operator==(const gl_object_counts&) const = default;
};

// Only names 1..4095 are checked, so objects with larger names are not counted. Each name costs
// four queries.
inline gl_object_counts count_gl_objects() {
    gl_object_counts counts;
    for (uint32_t name = 1; name < 4096; name++) {
        counts.textures += gl.IsTexture(name) ? 1 : 0;
        counts.framebuffers += gl.IsFramebuffer(name) ? 1 : 0;
        counts.programs += gl.IsProgram(name) ? 1 : 0;
        counts.buffers += gl.IsBuffer(name) ? 1 : 0;
    }
    return counts;
}

// Lets gtest print both counts when an EXPECT_EQ on them fails.
inline void PrintTo(const gl_object_counts& c, std::ostream* os) {
    *os << "{textures " << c.textures << ", framebuffers " << c.framebuffers << ", programs " << c.programs
        << ", buffers " << c.buffers << "}";
}

// Loads with standard error captured into `errors`.
inline shader_preset* load_preset(const std::string& path, std::string* errors = nullptr) {
    // Standard error is captured only around the load. The text is dropped when `errors` is null.
    testing::internal::CaptureStderr();
    shader_preset* preset = shader_preset_load(path.c_str());
    std::string text = testing::internal::GetCapturedStderr();
    if (errors) *errors = text;
    return preset;
}
