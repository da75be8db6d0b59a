// One launcher frame at 1,100 x 880 as a fraction of the game's 16.64 ms
// frame (counter frame_fraction). Goal: ImGui's CPU side (new frame, drawing
// the dashboard or the settings page, render lists) under 0.25. The GL draw
// of the same frame on the machine's renderer (llvmpipe in CI, finished with
// glFinish) is reported beside it.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <imgui/imgui.h>

#include <chrono>
#include <cstdlib>

#include "host/video/gl_api.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/system_profile.h"
#include "launcher/shell/fonts/launcher_fonts.h"
#include "launcher/shell/frame/frame_draw.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/render/imgui_gl_renderer.h"

namespace {

// The denominator of frame_fraction.
constexpr double game_frame_seconds = 0.01664;

// Sets up a fresh ImGui context with the default launcher theme, fonts at scale 1 and a 1,100 ×
// 880 display. It then fills a model with fixed text, and view picks which page dvl_draw_frame
// draws. active_theme points at this object's theme until the destructor clears it.
struct launcher_frame_bench {
    launcher_theme theme{};
    launcher_model* model = new launcher_model{};
    explicit launcher_frame_bench(int view) {
        ImGui::CreateContext();
        launcher_theme_default(&theme);
        active_theme = &theme;
        ImGuiIO& io = ImGui::GetIO();
        // A null ini filename keeps ImGui from reading or saving a window-settings file during the
        // benchmark.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1100, 880);
        io.DeltaTime = 1.0f / 60.0f;
        dvl_build_fonts_and_style(&theme, 1.0f);
        unsigned char* pixels;
        int w, h;
        // Asking for the atlas pixels builds the font atlas before the first NewFrame. The pixels
        // themselves are never used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        model->profile = system_profile_for(nullptr);
        model->title = "Benchmark Game";
        model->console_name = "SUPER NINTENDO";
        model->media_noun = "ROM";
        model->credits_text = "Credits";
        model->view = view;
    }
    // Destroys the ImGui context before the model and theme it drew from go away.
    ~launcher_frame_bench() {
        ImGui::DestroyContext();
        active_theme = nullptr;
        delete model;
    }
    // Draws one complete CPU-side ImGui frame. The returned draw data belongs to the context and
    // is replaced by the next Render.
    ImDrawData* frame() {
        ImGui::NewFrame();
        dvl_draw_frame(model, &theme, 1100, 880);
        ImGui::Render();
        return ImGui::GetDrawData();
    }
};

// For example, 1,000 iterations in 4.16 s give 4.16 ms per frame, and 4.16 / 16.64 = 0.25, exactly
// the goal's limit.
void report(benchmark::State& state, double seconds) {
    state.counters["frame_fraction"] = seconds / double(state.iterations()) / game_frame_seconds;
}

// The setup runs before the clock starts, so only the frames themselves are timed.
void launcher_cpu_frame(benchmark::State& state) {
    launcher_frame_bench bench(int(state.range(0)));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(bench.frame());
    report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
// One run per launcher view.
BENCHMARK(launcher_cpu_frame)->Arg(launcher_view_home)->Arg(launcher_view_settings)->Unit(benchmark::kMicrosecond);

void launcher_gl_frame(benchmark::State& state) {
    // The offscreen driver lets SDL create a GL context without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no offscreen video");
        return;
    }
    // Requests an OpenGL 3.3 core-profile context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1100, 880, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    // If there is no context or the GL functions fail to load, the benchmark is skipped after
    // destroying the window and quitting video.
    if (!context || !gl_api_load(reinterpret_cast<gl_lookup_fn>(SDL_GL_GetProcAddress), nullptr)) {
        state.SkipWithError("OpenGL is not available here");
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    // The label shows the GL renderer string, so results from different drivers can be told apart.
    state.SetLabel(reinterpret_cast<const char*>(gl.GetString(GL_RENDERER)));
    {
        // This inner scope destroys the bench, and with it the ImGui context, before the GL
        // functions unload and the context is deleted.
        launcher_frame_bench bench(int(state.range(0)));
        imgui_gl_init();
        imgui_gl_new_frame();
        // The draw data is built once, outside the loop. Each iteration only clears the screen and
        // replays the same lists through GL.
        ImDrawData* data = bench.frame();
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            gl.Clear(GL_COLOR_BUFFER_BIT);
            imgui_gl_render(data);
            // glFinish blocks until GL has finished the commands, so the timing covers the draw
            // itself and not just its submission.
            gl.Finish();
        }
        report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        imgui_gl_shutdown();
    }
    // Teardown runs in the reverse order of creation.
    gl_api_unload();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(launcher_gl_frame)->Arg(launcher_view_home)->Arg(launcher_view_settings)->Unit(benchmark::kMicrosecond);

}  // namespace
