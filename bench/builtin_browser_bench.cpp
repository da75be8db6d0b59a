// The built-in file browser showing a folder of 5,000 files. Counter
// frame_fraction, as a fraction of the game's 16.64 ms frame: one reading of
// the folder (listing, filtering, sorting), and one browser frame (ImGui's
// CPU side; the folder is read again only when it changes or every 500 ms).
// Goal: under 0.5.
#include <benchmark/benchmark.h>
#include <imgui/imgui.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/shell/browser/builtin_browser.h"
#include "launcher/shell/fonts/launcher_fonts.h"
#include "launcher/shell/launcher_theme.h"

namespace {

constexpr double game_frame_seconds = 0.01664;

// A temporary folder of 5,000 ROM-like files, removed afterwards.
struct big_folder {
    std::string path;
    big_folder() {
        char name[] = "/tmp/browser_bench_XXXXXX";
        path = mkdtemp(name);
        for (int i = 0; i < 5000; ++i) {
            char file[64];
            std::snprintf(file, sizeof file, "/Game %04d (Region).%s", (i * 7919) % 5000, i % 3 ? "sfc" : "smc");
            std::fclose(std::fopen((path + file).c_str(), "wb"));
        }
    }
    ~big_folder() { std::filesystem::remove_all(path); }
};

void report(benchmark::State& state, std::chrono::steady_clock::time_point start) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["frame_fraction"] = seconds / double(state.iterations()) / game_frame_seconds;
}

void browser_listing(benchmark::State& state) {
    big_folder folder;
    picker_request request;
    request.patterns = {"*.sfc", "*.smc"};
    builtin_picker_open(nullptr, std::move(request));
    std::vector<builtin_picker_entry> entries;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(builtin_picker_list(folder.path, picker_mode_open, &entries));
    report(state, start);
    builtin_picker_finish(nullptr);
}
BENCHMARK(browser_listing)->Unit(benchmark::kMillisecond);

void browser_frame(benchmark::State& state) {
    big_folder folder;
    ImGui::CreateContext();
    launcher_theme theme{};
    launcher_theme_default(&theme);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1100, 880);
    io.DeltaTime = 1.0f / 60.0f;
    dvl_build_fonts_and_style(&theme, 1.0f);
    unsigned char* pixels;
    int w, h;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    picker_request request;
    request.start_folder = folder.path;
    request.patterns = {"*.sfc", "*.smc"};
    builtin_picker_open(nullptr, std::move(request));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ImGui::NewFrame();
        draw_builtin_picker_modal(&theme);
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    report(state, start);
    builtin_picker_finish(nullptr);
    ImGui::DestroyContext();
}
BENCHMARK(browser_frame)->Unit(benchmark::kMillisecond);

}  // namespace
