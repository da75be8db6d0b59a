/*
 * Tests theme selection: launcher_theme_for takes a console key and returns one of ten themes,
 * choosing by the start of the key in any case and falling back to the default. Themes are told
 * apart by their accent red, and the second test checks which colours each derived theme takes
 * over from the default and which it keeps, along with its layout sizes and scanline setting.
 */
#include "launcher/shell/launcher_theme.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Exact float comparison of all four channels: these checks need colours carried over from the
// default unchanged.
bool same(const theme_colour& a, const theme_colour& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Each theme's accent red identifies it.
std::string theme_name(const launcher_theme& t) {
    const struct {
        const char* name;
        float accent_r;
    } accents[] = {{"default", .604f}, {"mos", 1.0f}, {"ps", .180f}, {"gba", .463f}, {"nds", .078f},
                   {"n64", .878f},     {"nes", .898f}, {"gbc", .859f}, {"gb", .545f}, {"ge", .090f}};
    // Exact float match; an accent red matching no entry yields "?", which no expected name
    // equals.
    for (const auto& a : accents)
        if (t.accent.r == a.accent_r) return a.name;
    return "?";
}

TEST(ThemeKeys, Table) {
    // A key picks a theme when it begins with that theme's name in any case; "mo", "p", "nd" and
    // "g" are too short and "snes" starts with none, so they get the default, as do null and empty
    // keys.
    const struct {
        const char* key;
        const char* theme;
    } cases[] = {
        {nullptr, "default"}, {"", "default"},   {"snes", "default"}, {"mos", "mos"},     {"MoSsel", "mos"},
        {"mo", "default"},    {"ps", "ps"},      {"PSX", "ps"},       {"p", "default"},   {"gba", "gba"},
        {"nds", "nds"},       {"nd", "default"}, {"N64", "n64"},      {"nes", "nes"},     {"GBC", "gbc"},
        {"gb", "gb"},         {"gbx", "gb"},     {"ge", "ge"},        {"Genesis", "ge"},  {"g", "default"},
    };
    for (const auto& c : cases) {
        // A fresh scratch theme for every case, so nothing set by one case carries into the next.
        launcher_theme scratch;
        const launcher_theme* t = launcher_theme_for(&scratch, c.key);
        EXPECT_EQ(theme_name(*t), c.theme) << (c.key ? c.key : "(null)");
    }
}

TEST(ThemeKeys, ThemesStartFromTheDefault) {
    launcher_theme base;
    launcher_theme_default(&base);
    launcher_theme gb, gbc, ps, mos;
    launcher_theme_for(&gb, "gb");
    launcher_theme_for(&gbc, "gbc");
    launcher_theme_for(&ps, "ps");
    launcher_theme_for(&mos, "mos");
    // gb and gbc keep the default highlight while their accent changes.
    EXPECT_TRUE(same(gb.highlight, base.highlight));
    EXPECT_TRUE(same(gbc.highlight, base.highlight));
    EXPECT_FALSE(same(gb.accent, base.accent));
    // Only mos replaces good, warn, focus and shadow.
    EXPECT_TRUE(same(ps.good, base.good));
    EXPECT_TRUE(same(ps.shadow, base.shadow));
    EXPECT_FALSE(same(mos.good, base.good));
    EXPECT_FLOAT_EQ(mos.shadow.a, .16f);
    EXPECT_FLOAT_EQ(base.shadow.a, .18f);
    // Every derived theme keeps scanlines on and all 11 layout sizes of the default, so choosing a
    // theme changes colours but not layout.
    for (const launcher_theme* t : {&gb, &gbc, &ps, &mos}) {
        EXPECT_EQ(t->scanlines, 1);
        for (int i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(t->layout_size[i], base.layout_size[i]);
    }
    // Pins two default sizes, so the loop above cannot pass merely because every size is zero.
    EXPECT_FLOAT_EQ(base.layout_size[7], 18.0f);
    EXPECT_FLOAT_EQ(base.layout_size[10], 2.5f);
}

}  // namespace
