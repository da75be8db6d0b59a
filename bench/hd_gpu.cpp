// The high-resolution Mode 7 renderer on a 256 x 224 rotated scene: time per
// frame at scale 8 against scale 1 (glFinish inside the loop, so the GPU's
// work is counted; wall time), and the bytes uploaded per frame when the
// scene's VRAM stays the same or changes every frame, with the layer-cache
// hit ratio. Runs on SDL's offscreen video driver (no X server needed), or on
// MOSSEL_GL_TEST_VIDEODRIVER when set, as the GL tests do.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "host/video/gl_api.h"
#include "host/mode7_hd/hd_gpu.h"
#include "ppu/debug/mode7_capture.h"

namespace {

constexpr uint32_t kWidth = 256, kLines = 224;
constexpr uint64_t kBudget = 134217728;

// A hidden window with a 4.0 core context (3.3 when 4.0 is refused) and the
// renderer, opened once for every benchmark.
struct gl_bench_context {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    hd_gpu* renderer = nullptr;

    gl_bench_context() {
        const char* driver = std::getenv("MOSSEL_GL_TEST_VIDEODRIVER");
        setenv("SDL_VIDEODRIVER", driver && *driver ? driver : "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        for (int version : {40, 33}) {
            SDL_GL_ResetAttributes();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, version / 10);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, version % 10);
            window = SDL_CreateWindow("hd_gpu bench", 0, 0, 256, 224, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            if (window) context = SDL_GL_CreateContext(window);
            if (context) break;
            if (window) SDL_DestroyWindow(window);
            window = nullptr;
        }
        if (!context || !gl_api_load(reinterpret_cast<gl_lookup_fn>(SDL_GL_GetProcAddress), nullptr)) return;
        renderer = hd_gpu_create();
    }

    ~gl_bench_context() {
        hd_gpu_free(renderer);
        gl_api_unload();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

gl_bench_context& bench_context() {
    static gl_bench_context ctx;
    return ctx;
}

struct set_deleter {
    void operator()(ppu_capture_set* set) const { ppu_capture_set_free(set); }
};
using capture_ptr = std::unique_ptr<ppu_capture_set, set_deleter>;

// A 256 x 224 frame of state-2 lines: a random map of patterned tiles seen
// rotated by `angle` with a perspective zoom, sprites off, no colour math.
capture_ptr rotation_scene(double angle) {
    std::mt19937 rng(1234);
    capture_ptr set(ppu_capture_set_create(kWidth, kLines));
    std::vector<uint16_t> vram(32768, 0);
    for (uint32_t w = 0; w < 16384; w++) vram[w] = uint16_t(rng() % 256);
    for (uint32_t tile = 0; tile < 256; tile++) {
        const uint32_t base = 1 + rng() % 250;
        for (uint32_t p = 0; p < 64; p++) {
            const uint32_t colour = (p / 8 + p % 8) % 5 == 0 ? 0 : base + p % 5;
            vram[tile * 64 + p] = uint16_t(vram[tile * 64 + p] | colour << 8);
        }
    }
    const int snapshot = ppu_capture_intern_vram(set.get(), vram.data());
    std::unique_ptr<ppu_capture_line> line(new ppu_capture_line());
    for (uint16_t& c : line->cgram) c = uint16_t(rng() % 0x8000);
    for (uint32_t i = 0; i < kWidth; i++) {
        line->coverage[i] = ppu_cover_bg1_main | ppu_cover_obj_main;
        line->obj_keys[i] = 0x500;
        line->obj_colours[i] = line->cgram[0];
    }
    for (uint32_t y = 0; y < kLines; y++) {
        const double zoom = 256.0 * (0.25 + y / 160.0);
        const double a = zoom * std::cos(angle), c = zoom * std::sin(angle);
        const double params[6] = {512 * 256.0 - 128 * a + (y - 112.0) * -c, 512 * 256.0 - 128 * c + (y - 112.0) * a,
                                  a, c, -c, a};
        for (int i = 0; i < 6; i++) line->m7[i] = int32_t(params[i]);
        for (uint32_t i = 0; i < kWidth; i++) line->pixels[i] = (i << 16) | (y << 8);
        line->first_x = 0;
        line->left = 0;
        line->right = int16_t(kWidth);
        line->vram_snapshot = int16_t(snapshot);
        line->state = ppu_capture_mode7;
        line->brightness = 15;
        if (!ppu_capture_set_put_line(set.get(), y, line.get())) return nullptr;
    }
    if (!ppu_capture_set_complete(set.get())) return nullptr;
    return set;
}

bool ready(benchmark::State& state, gl_bench_context& ctx, const capture_ptr& scene) {
    if (ctx.renderer == nullptr) {
        state.SkipWithError("no OpenGL context or renderer here");
        return false;
    }
    if (!scene) {
        state.SkipWithError("the capture set was refused");
        return false;
    }
    return true;
}

// Running averages of the renderer's figures over the timed frames.
struct stat_totals {
    double upload_ns = 0, draw_ns = 0;
    int timed = 0;
    double bytes = 0;
    double uploaded_layers = 0, reused_layers = 0;
    int frames = 0;

    void add(const hd_gpu_stats& s) {
        if (s.upload_ns != 0 || s.draw_ns != 0) {
            upload_ns += double(s.upload_ns);
            draw_ns += double(s.draw_ns);
            timed++;
        }
        bytes += double(s.uploaded_bytes);
        uploaded_layers += s.layers_uploaded;
        reused_layers += s.layers_reused;
        frames++;
    }

    void report(benchmark::State& state) const {
        if (timed > 0) {
            state.counters["gpu_upload_us"] = upload_ns / timed / 1000.0;
            state.counters["gpu_draw_us"] = draw_ns / timed / 1000.0;
        }
        if (frames > 0) state.counters["upload_bytes_per_frame"] = bytes / frames;
        const double lookups = uploaded_layers + reused_layers;
        if (lookups > 0) state.counters["layer_hit_ratio"] = reused_layers / lookups;
    }
};

// One frame at the scale given as the argument, drawn and finished.
void BM_HdGpuFrame(benchmark::State& state) {
    gl_bench_context& ctx = bench_context();
    const capture_ptr scene = rotation_scene(0.6);
    if (!ready(state, ctx, scene)) return;
    const uint32_t scale = uint32_t(state.range(0));
    hd_gpu_result result{};
    stat_totals totals;
    for (auto _ : state) {
        if (!hd_gpu_draw(ctx.renderer, scene.get(), scale, 256, 224, false, kBudget, nullptr, 0, nullptr, 0, &result)) {
            state.SkipWithError("the renderer refused the frame");
            return;
        }
        gl.Finish();
        totals.add(*hd_gpu_last_stats(ctx.renderer));
    }
    totals.report(state);
    state.counters["target_pixels"] = double(result.width) * result.height;
    state.counters["pixels_per_second"] =
        benchmark::Counter(double(result.width) * result.height * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HdGpuFrame)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// 600 frames of the scene at scale 4 on a renderer of its own (a cold layer
// cache), the VRAM snapshot changed before each frame when `change_vram`.
void run_uploads(benchmark::State& state, bool change_vram) {
    gl_bench_context& ctx = bench_context();
    const capture_ptr scene = rotation_scene(0.6);
    if (!ready(state, ctx, scene)) return;
    hd_gpu* renderer = hd_gpu_create();
    ppu_vram_snapshot* snapshot = scene->snapshots[0];
    hd_gpu_result result{};
    stat_totals totals;
    for (auto _ : state) {
        if (change_vram) {
            snapshot->vram[65535]++;
            snapshot->hash++;
        }
        if (!hd_gpu_draw(renderer, scene.get(), 4, 256, 224, false, kBudget, nullptr, 0, nullptr, 0, &result)) {
            state.SkipWithError("the renderer refused the frame");
            break;
        }
        gl.Finish();
        totals.add(*hd_gpu_last_stats(renderer));
    }
    totals.report(state);
    hd_gpu_free(renderer);
}

// Upload bytes per frame when the same scene is drawn again and again: the
// first frame uploads its VRAM layer, later ones find it in the cache and
// only the per-line planes travel.
void BM_HdGpuStaticSceneUploads(benchmark::State& state) { run_uploads(state, false); }
BENCHMARK(BM_HdGpuStaticSceneUploads)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scene whose VRAM snapshot changes every frame (one byte and its
// key): every frame uploads a new 64 KiB layer. The contrast for the above.
void BM_HdGpuChangingVramUploads(benchmark::State& state) { run_uploads(state, true); }
BENCHMARK(BM_HdGpuChangingVramUploads)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
