// A settings-page frame at 1,100 x 880 whose video section shows the Shader
// row over a preset folder of 200 presets (scanned every frame, as the row
// does), as a fraction of the game's 16.64 ms frame (counter
// frame_fraction). Goal: under 0.25 of the frame for ImGui's CPU side.
#include <benchmark/benchmark.h>
#include <imgui/imgui.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/core/system_profile.h"
#include "launcher/pages/settings/settings_page.h"
#include "launcher/pages/shaders/shader_presets.h"
#include "launcher/shell/fonts/launcher_fonts.h"
#include "launcher/shell/launcher_theme.h"

namespace {

// The counter divides each frame's seconds by this period: a settings frame of 4.16 ms gives
// frame_fraction 0.25, the goal's limit.
constexpr double game_frame_seconds = 0.01664;

struct preset_folder {
    std::filesystem::path base;
    // The base folder's name carries the steady clock's tick count, so each construction gets a
    // fresh folder under the temporary directory.
    explicit preset_folder(int count) {
        base = std::filesystem::temp_directory_path() / ("shader_presets_bench." + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        const std::filesystem::path folder = base / "assets" / "shaders";
        std::filesystem::create_directories(folder);
        for (int i = 0; i < count; ++i) {
            char name[64];
            // Names are zero-padded to three digits, so i = 7 gives crt-preset_007.glslp and a
            // count of 200 ends at crt-preset_199.glslp.
            std::snprintf(name, sizeof name, "crt-preset_%03d.glslp", i);
            std::ofstream(folder / name) << "shaders = 1\n";
        }
        shader_presets_set_base(base);
    }
    ~preset_folder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }
};

void settings_frame_with_presets(benchmark::State& state) {
    // Built first so the preset files exist for every timed frame; its destructor removes them
    // when the function returns.
    preset_folder presets(int(state.range(0)));
    ImGui::CreateContext();
    launcher_theme theme{};
    launcher_theme_default(&theme);
    active_theme = &theme;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1100, 880);
    io.DeltaTime = 1.0f / 60.0f;
    dvl_build_fonts_and_style(&theme, 1.0f, launcher_font_paths{});  // the built-in font: the same on every machine
    unsigned char* pixels;
    int w, h;
    // Builds the font atlas before the first NewFrame; the pixel data itself is not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    auto* model = new launcher_model{};
    model->profile = system_profile_for(nullptr);
    model->console_name = "SUPER NINTENDO";
    model->media_noun = "ROM";
    model->shader_feature = 1;
    // Selects the folder's last preset, the one the count of 200 produces.
    std::snprintf(model->settings.shader_path, sizeof model->settings.shader_path, "%s",
                  "assets/shaders/crt-preset_199.glslp");

    // One whole ImGui frame from NewFrame to Render; returning the draw data lets DoNotOptimize
    // keep the work alive.
    const auto frame = [&] {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("body", nullptr, ImGuiWindowFlags_NoDecoration);
        draw_settings_page(model, &theme);
        ImGui::End();
        ImGui::Render();
        return ImGui::GetDrawData();
    };
    // Timed across the whole loop, then divided by the iteration count, so each frame's cost is an
    // average.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(frame());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["frame_fraction"] = seconds / double(state.iterations()) / game_frame_seconds;
    delete model;
    ImGui::DestroyContext();
    active_theme = nullptr;
}
BENCHMARK(settings_frame_with_presets)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
