// The whole program's speed: the built mossel3 runs 3,600 frames headless
// (SDL dummy drivers, sound on, every frame presented) on a CPU test ROM, a
// GSU test ROM and the SA-1 test cartridge. Reported: frames per second as a
// multiple of real time (60.0988 frames/s), and, over runs of 36,000 frames,
// the S-DSP samples made per emulated second (32,000 on the console).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/files/paths.h"
#include "platform/process.h"

namespace {

constexpr double console_frames_per_second = 60.0988;
constexpr int run_frames = 3600;
// The sound figure needs a long run: it is measured between once-a-second
// statistics lines, and 3,600 frames now take under two seconds.
constexpr int sound_run_frames = 36000;

namespace fs = std::filesystem;

// build/bench/bench_program_bench -> build/mossel3
fs::path program_path() { return fs::path(platform_exe_dir()).parent_path() / "mossel3"; }

fs::path shared_testroms() { return MOSSEL_SHARED_TESTROMS_DIR; }

struct child_env {
    std::vector<std::pair<std::string, std::string>> saved;
    void set(const char* name, const std::string& value) {
        const char* old = platform_getenv(name);
        saved.emplace_back(name, old != nullptr ? old : "\x01");
        platform_setenv(name, value.c_str());
    }
    ~child_env() {
        for (const auto& [name, value] : saved) platform_setenv(name.c_str(), value == "\x01" ? nullptr : value.c_str());
    }
};

// CPU seconds used by finished children so far: on a shared machine the
// program's own CPU time is steadier than the wall clock.
double children_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the program once; the child's standard error goes to a file in its
// folder so that the benchmark's table stays readable.
int run_program(const fs::path& rom, const fs::path& dir, int frames) {
    std::ofstream(dir / "config.ini") << "[General]\nDisableFrameDelay = 1\n";
    child_env env;
    env.set("SDL_VIDEODRIVER", "dummy");
    env.set("SDL_AUDIODRIVER", "dummy");
    env.set("OSTREL_RUN_FRAMES", std::to_string(frames));
    env.set("OSTREL_AUDIO_STATS", (dir / "audio_stats.txt").string());
    const fs::path kept_cwd = fs::current_path();
    fs::current_path(dir);
    std::fflush(stderr);
    const int kept = dup(2);
    const int file = open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, 2);
    close(file);
    std::string out;
    const int code = platform_run_capture(
        {(dir / "mossel3").string(), "--config", (dir / "config.ini").string(), "--no-launcher", rom.string()}, &out);
    dup2(kept, 2);
    close(kept);
    fs::current_path(kept_cwd);
    return code;
}

// Samples per wall-clock second between the first and last lines of the
// audio statistics (one line a second: tick in ms, then samples produced,
// dropped ones included). The output ring itself cannot tell: above real
// time the audio device takes only 32,000 a second and the rest is dropped.
double samples_per_wall_second(const fs::path& stats) {
    std::ifstream in(stats);
    std::string line;
    double first_ms = -1, first_produced = 0, last_ms = -1, last_produced = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double ms = 0, produced = 0;
        if (!(fields >> ms >> produced)) continue;
        if (first_ms < 0) {
            first_ms = ms;
            first_produced = produced;
        }
        last_ms = ms;
        last_produced = produced;
    }
    return last_ms > first_ms ? (last_produced - first_produced) / ((last_ms - first_ms) / 1000.0) : 0.0;
}

// The seconds a host log line carries ("[host +12.345s] <text>"), or -1.
double host_log_seconds(const std::string& line, const char* text) {
    const size_t at = line.find(text);
    const size_t plus = line.find("[host +");
    if (at == std::string::npos || plus == std::string::npos || plus > at) return -1.0;
    return std::atof(line.c_str() + plus + 7);
}

// Frames per second of the simulation itself, from the host's log: frame 1
// is logged as "first frame simulated", the last one by "exit:".
double simulated_frames_per_second(const fs::path& log, int frames) {
    std::ifstream in(log);
    std::string line;
    double first = -1.0, exit = -1.0;
    while (std::getline(in, line)) {
        if (first < 0) first = host_log_seconds(line, "] first frame simulated");
        const double at = host_log_seconds(line, "] exit:");
        if (at >= 0) exit = at;
    }
    return first >= 0 && exit > first ? double(frames - 1) / (exit - first) : 0.0;
}

bool can_run(benchmark::State& state, const fs::path& rom) {
    if (!fs::exists(shared_testroms())) {
        state.SkipWithError("../shared/testroms is absent: skipped");
        return false;
    }
    if (!fs::exists(program_path()) || !fs::exists(rom)) {
        state.SkipWithError(("missing " + program_path().string() + " or " + rom.string()).c_str());
        return false;
    }
    return true;
}

// A folder of the run's own with a copy of the program: the program keeps
// rom.cfg and keybinds.ini beside itself, and nothing may be left beside the
// built one.
fs::path run_folder() {
    const fs::path dir = fs::temp_directory_path() / ("program_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(program_path(), dir / "mossel3", fs::copy_options::overwrite_existing);
    return dir;
}

// Frames per second of the whole program, as a multiple of real time.
void program_frames(benchmark::State& state, const fs::path& rom) {
    if (!can_run(state, rom)) return;
    const fs::path dir = run_folder();
    double seconds = 0.0;
    int failures = 0;
    const double cpu_before = children_cpu_seconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int code = run_program(rom, dir, run_frames);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        seconds += took;
        if (code != 0) failures += 1;
    }
    fs::remove_all(dir);
    if (failures != 0) {
        state.SkipWithError("the program did not exit cleanly");
        return;
    }
    const double frames = double(run_frames) * double(state.iterations());
    state.counters["realtime_multiple"] = frames / seconds / console_frames_per_second;
    state.counters["cpu_time_realtime_multiple"] =
        frames / (children_cpu_seconds() - cpu_before) / console_frames_per_second;
}

// S-DSP samples per emulated second over a long run.
void program_sound(benchmark::State& state, const fs::path& rom) {
    if (!can_run(state, rom)) return;
    const fs::path dir = run_folder();
    double sample_rate = 0.0;
    int failures = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int code = run_program(rom, dir, sound_run_frames);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Frames per wall second between the program's own "first frame
        // simulated" and "exit:" lines, so start-up and shutdown stay out.
        const double samples = samples_per_wall_second(dir / "audio_stats.txt");
        const double frames_per_second = simulated_frames_per_second(dir / "stderr.txt", sound_run_frames);
        if (samples > 0 && frames_per_second > 0) sample_rate += samples / (frames_per_second / console_frames_per_second);
        fs::remove(dir / "audio_stats.txt");
        if (code != 0) failures += 1;
    }
    fs::remove_all(dir);
    if (failures != 0) {
        state.SkipWithError("the program did not exit cleanly");
        return;
    }
    state.counters["dsp_samples_per_emulated_s"] = sample_rate / double(state.iterations());
}

fs::path shared_rom(const char* relative) { return shared_testroms() / relative; }
fs::path built_rom(const char* relative) { return fs::path(platform_exe_dir()).parent_path() / "tests/roms" / relative; }

BENCHMARK_CAPTURE(program_frames, cpu_adc, shared_rom("cpu/CPUADC.sfc"))
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(program_frames, gsu_adc, shared_rom("gsu/GSUADC.sfc"))
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(program_frames, sa1_results, built_rom("sa1/results.sfc"))
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(program_sound, cpu_adc, shared_rom("cpu/CPUADC.sfc"))
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(program_sound, gsu_adc, shared_rom("gsu/GSUADC.sfc"))
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(program_sound, sa1_results, built_rom("sa1/results.sfc"))
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
