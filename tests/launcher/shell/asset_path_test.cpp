/*
 * Tests asset_path against a table: absolute and drive paths keep their form with backslashes
 * turned into slashes, while relative, empty and null paths are joined onto SDL's base path;
 * dvl_tr maps null to an empty string.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "launcher/shell/window/launcher_window.h"

namespace {

TEST(AssetPath, Table) {
    char* raw = SDL_GetBasePath();
    ASSERT_NE(raw, nullptr);
    std::string base = raw;
    SDL_free(raw);
    // The expected values join base and the relative path directly, so they hold only when the
    // base path ends in a slash.
    ASSERT_EQ(base.back(), '/');
    const struct {
        const char* path;
        std::string expected;
    } cases[] = {
        {"/abs/pic.tga", "/abs/pic.tga"},
        {"\\abs\\pic.tga", "/abs/pic.tga"},
        {"C:\\img\\pic.tga", "C:/img/pic.tga"},
        {"c:/img", "c:/img"},
        {"assets/img/pad.tga", base + "assets/img/pad.tga"},
        {"assets\\img\\pad.tga", base + "assets/img/pad.tga"},
        {"C:", base + "C:"},  // too short to be a drive path
        {"", base},
        {nullptr, base},
    };
    for (const auto& c : cases) EXPECT_EQ(asset_path(c.path), c.expected) << (c.path ? c.path : "(null)");
}

TEST(Translate, NullIsEmpty) {
    EXPECT_STREQ(dvl_tr(nullptr), "");
    const char* label = "Settings";
    // EXPECT_EQ compares pointers here, so an untranslated label must come back as the very same
    // pointer.
    EXPECT_EQ(dvl_tr(label), label);
}

}  // namespace
