// One rebuild of the launcher's font atlas with every installed face (Lato,
// the Japanese face when present, the symbol face) and 32 colour emoji in
// the glyph cache, as a multiple of the game's 16.64 ms frame (counter
// frame_multiple). It happens on the first frame, on a scale change and
// after new emoji appear.
#include <benchmark/benchmark.h>
#include <imgui/imgui.h>

#include <chrono>
#include <string>

#include "launcher/shell/fonts/emoji_glyph_cache.h"
#include "launcher/shell/fonts/launcher_fonts.h"
#include "launcher/shell/launcher_theme.h"

namespace {

constexpr double game_frame_seconds = 0.01664;

void font_atlas_rebuild(benchmark::State& state) {
    ImGui::CreateContext();
    launcher_theme theme{};
    launcher_theme_default(&theme);
    const launcher_font_paths paths = launcher_default_font_paths();
    state.SetLabel("main " + std::string(paths.main.empty() ? "built-in" : "found") + ", japanese " +
                   (paths.japanese.empty() ? "absent" : "found") + ", symbols " +
                   (paths.symbols.empty() ? "absent" : "found"));
    dvl_build_fonts_and_style(&theme, 1.0f, paths);
    for (uint32_t i = 0; i < 32; ++i) {
        const uint32_t cp = 0x1F600 + i;
        const char face[4] = {char(0xF0), char(0x80 | (cp >> 12 & 0x3F)), char(0x80 | (cp >> 6 & 0x3F)),
                              char(0x80 | (cp & 0x3F))};
        emoji_glyph_for(face, 4);
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        dvl_build_fonts_and_style(&theme, 1.0f, paths);
        unsigned char* pixels;
        int w, h;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        benchmark::DoNotOptimize(pixels);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["frame_multiple"] = seconds / double(state.iterations()) / game_frame_seconds;
    ImGui::DestroyContext();
    emoji_glyphs_clear();
}
BENCHMARK(font_atlas_rebuild)->Unit(benchmark::kMillisecond);

}  // namespace
