/*
 * Checks the OpenGL entry-point loader on a real context: a full load reports itself loaded at
 * version 33 or above, while a missing required function fails the load, names it, and leaves the
 * table and version cleared.
 */
#include "host/video/gl_api.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/gl_test_context.h"

namespace {

// Forwards each name to SDL except glLinkProgram, so exactly one required entry point reads as
// missing.
void* lookup_without_link_program(const char* name) {
    if (std::strcmp(name, "glLinkProgram") == 0) return nullptr;
    return reinterpret_cast<void*>(SDL_GL_GetProcAddress(name));
}

TEST(GlApi, ResolvesEveryRequiredEntryPointOnACoreContext) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx);
    EXPECT_TRUE(gl_api_loaded());
    EXPECT_GE(gl_api_version(), 33);
    EXPECT_NE(gl.GetString(GL_RENDERER), nullptr);
}

TEST(GlApi, AMissingRequiredEntryPointFailsAndNamesIt) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx);
    const char* missing = nullptr;
    EXPECT_FALSE(gl_api_load(lookup_without_link_program, &missing));
    EXPECT_STREQ(missing, "glLinkProgram");
    EXPECT_FALSE(gl_api_loaded());
    EXPECT_EQ(gl.GetString, nullptr);
    EXPECT_EQ(gl_api_version(), 0);
}

}  // namespace
