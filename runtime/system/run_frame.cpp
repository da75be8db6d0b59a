// snes_run_frame: one emulated frame and the runtime's per-frame work around
// the game's frame entry (input, watchdog, traces, the S-DSP capture, the
// frame counter, the APU frame boundary, the mods tick).
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "apu/output/audio_pull.h"
#include "apu/output/audio_stats.h"
#include "apu/sdsp/sdsp.h"
#include "platform/host_lock.h"
#include "runtime/interp/interp.h"
#include "platform/env.h"
#include "platform/files/stream_failure.h"
#include "platform/files/write_told.h"
#include "runtime/apu/apu.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/system/frame_counter.h"
#include "runtime/cpu/joypad.h"
#include "runtime/hooks/coverage_hooks.h"
#include "runtime/hooks/mod_hooks.h"
#include "runtime/recomp/recomp_stack.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/snes_system.h"

namespace {

constexpr uint32_t pad_up = 1u << 4, pad_down = 1u << 5, pad_left = 1u << 6, pad_right = 1u << 7;
constexpr int trace_flush_interval = 30;

// A switch of the runtime, read once: set and not empty.
struct runtime_switch {
    const char* name;
    int8_t state = -1;  // -1 unread, 0 unset, 1 set
    const char* value = nullptr;

    const char* get() {
        if (state < 0) {
            const char* v = platform_getenv(name);
            state = v != nullptr && v[0] != '\0' ? 1 : 0;
            value = state ? v : nullptr;
        }
        return value;
    }
};

// Both directions of an axis pressed together cancel, per port.
uint32_t cancel_opposites(uint32_t word) {
    for (int shift = 0; shift <= 12; shift += 12) {
        if ((word >> shift & (pad_up | pad_down)) == (pad_up | pad_down)) word &= ~((pad_up | pad_down) << shift);
        if ((word >> shift & (pad_left | pad_right)) == (pad_left | pad_right))
            word &= ~((pad_left | pad_right) << shift);
    }
    return word;
}

// A JSON-lines trace of one memory area: every byte on the first traced
// frame, then only the changed ones.
struct memory_trace {
    runtime_switch path;
    FILE* file = nullptr;
    bool failed = false;
    bool write_failure_told = false;
    uint32_t traced_frames = 0;
    uint8_t previous[65536] = {};

    void frame(const uint8_t* bytes, uint32_t size) {
        if (failed || bytes == nullptr || path.get() == nullptr) return;
        if (file == nullptr) {
            // Raw: a developer's trace, named by an environment switch and appended to frame by frame.
            file = std::fopen(path.get(), "ab");
            if (file == nullptr) {
                platform_tell_not_written(path.get(), std::strerror(errno));
                failed = true;  // treated as unset from now on
                return;
            }
        }
        traced_frames += 1;
        for (uint32_t i = 0; i < size; i++) {
            if (traced_frames == 1) {
                std::fprintf(file, "{\"f\":%u,\"adr\":\"0x%05x\",\"old\":\"0x00\",\"val\":\"0x%02x\"}\n", traced_frames,
                             i, bytes[i]);
            } else if (bytes[i] != previous[i]) {
                std::fprintf(file, "{\"f\":%u,\"adr\":\"0x%05x\",\"old\":\"0x%02x\",\"val\":\"0x%02x\"}\n",
                             traced_frames, i, previous[i], bytes[i]);
            }
        }
        std::memcpy(previous, bytes, size);
        if (traced_frames % trace_flush_interval != 0) return;
        const std::string failure = platform_stream_flush_failure(file);
        if (!failure.empty()) platform_tell_not_written_once(&write_failure_told, path.get(), failure);
    }
};

memory_trace wram_trace{{"OSTREL_WRAM_TRACE_FILE"}};
memory_trace apu_ram_trace{{"OSTREL_APURAM_TRACE_FILE"}};
memory_trace dsp_reg_trace{{"OSTREL_DSPREG_TRACE_FILE"}};

// OSTREL_DSPOUT: the S-DSP output appended as raw 16-bit stereo. Any gap or
// epoch change ends the process, so a capture file is never silently wrong.
struct dsp_capture_state {
    runtime_switch path{"OSTREL_DSPOUT"};
    FILE* file = nullptr;
    bool started = false;
    uint32_t index = 0;
    uint64_t generation = 0;
};
dsp_capture_state dsp_capture;

[[noreturn]] void dsp_capture_fail(const char* message) {
    std::fputs(message, stderr);
    std::fflush(stderr);
    std::exit(1);
}

sdsp* system_dsp() { return snes_sys != nullptr && snes_sys->apu != nullptr ? snes_sys->apu->dsp : nullptr; }

void dsp_capture_mark() {
    sdsp* dsp = system_dsp();
    if (audio_suppressed || dsp == nullptr || dsp_capture.path.get() == nullptr) return;
    if (!dsp_capture.started || dsp_capture.generation != state_generation) {
        dsp_capture.index = sdsp_ring_write_pos(dsp);
        dsp_capture.generation = state_generation;
        dsp_capture.started = true;
    }
}

void dsp_capture_write() {
    sdsp* dsp = system_dsp();
    if (audio_suppressed || dsp == nullptr || dsp_capture.path.get() == nullptr) return;
    if (dsp_capture.file == nullptr) {
        // Raw: a developer's sample capture, named by an environment switch and written as frames run.
        dsp_capture.file = std::fopen(dsp_capture.path.get(), "wb");
        if (dsp_capture.file == nullptr) dsp_capture_fail("[dsp_capture] cannot open requested output\n");
    }
    const uint32_t produced = sdsp_ring_write_pos(dsp) - dsp_capture.index;
    if (dsp_capture.generation != state_generation || produced > sdsp_ring_frames) {
        std::fprintf(stderr, "[dsp_capture] invalid epoch or overwritten sample span: %u\n", produced);
        std::fflush(stderr);
        std::exit(1);
    }
    for (uint32_t i = 0; i < produced; i++) {
        const sdsp_frame& f = dsp->ring[(dsp_capture.index + i) & sdsp_ring_mask];
        const uint8_t bytes[4] = {uint8_t(f.left), uint8_t(uint16_t(f.left) >> 8), uint8_t(f.right),
                                  uint8_t(uint16_t(f.right) >> 8)};
        if (std::fwrite(bytes, 1, sizeof bytes, dsp_capture.file) != sizeof bytes)
            dsp_capture_fail("[dsp_capture] sample write failed\n");
    }
    dsp_capture.index += produced;
    if (std::fflush(dsp_capture.file) != 0) dsp_capture_fail("[dsp_capture] sample flush failed\n");
}

void write_traces() {
    wram_trace.frame(wram, 0x2000);
    if (snes_sys != nullptr && snes_sys->apu != nullptr) apu_ram_trace.frame(snes_sys->apu->ram, 65536);
    if (sdsp* dsp = system_dsp()) dsp_reg_trace.frame(dsp->regs, sizeof dsp->regs);
}

runtime_switch phase_ms_switch{"OSTREL_PHASE_MS"};
runtime_switch fps_switch{"OSTREL_FPS"};

// The APU runs to the frame boundary's target under the host lock.
void apu_frame_boundary() {
    const bool timed = phase_ms_switch.get() != nullptr;
    const uint64_t started = timed ? clock_ns() : 0;
    host_audio_lock();
    apu_stats_set_context(1);
    const uint64_t target = apu_frame_boundary_target(main_cpu_context.master_clock);
    snes_apu* apu = snes_sys != nullptr ? snes_sys->apu : nullptr;
    const uint64_t before = apu != nullptr ? apu->cycles : 0;
    const bool reached = apu_run_to_target(target);
    if (apu != nullptr) apu_stats_add_cycles(1, apu->cycles - before);
    apu_stats_set_context(0);
    if (!reached) std::fputs("[apu] frame-boundary guest-clock sync timed out\n", stderr);
    host_audio_unlock();
    if (timed) {
        apu_phase_total_ns += clock_ns() - started;
        apu_phase_count += 1;
    }
}

void count_fps() {
    static int frames = 0;
    static std::time_t second = 0;
    if (fps_switch.get() == nullptr) return;
    frames += 1;
    const std::time_t now = std::time(nullptr);
    if (now != second) {
        if (second != 0) std::fprintf(stderr, "[fps] %d fps (frame=%d)\n", frames, int(frame_counter));
        second = now;
        frames = 0;
    }
}

}  // namespace

uint64_t apu_phase_total_ns = 0;
uint64_t apu_phase_count = 0;

int snes_run_frame(uint32_t input) {
    host_thread_state().inside_frame = 1;
    const game_info* info = active_game_info;
    if (info != nullptr && info->input_filter != nullptr && !info->input_filter(&input)) return 0;
    dsp_capture_mark();

    input = cancel_opposites(input);
    joypad_multitap_from_env();
    if (snes_sys != nullptr) {
        snes_sys->pad1_buttons = uint16_t(input & 0xFFF);
        snes_sys->pad2_buttons = uint16_t(input >> 12 & 0xFFF);
    }
    joypad_set_seat(0, uint16_t(input & 0xFFF));
    joypad_set_seat(1, uint16_t(input >> 12 & 0xFFF));

    apu_frame_start(main_cpu_context.master_clock);
    recomp_watchdog_reset();
    // A runaway frame comes back here with 1 and skips the rest of the entry.
    if (setjmp(watchdog_jmpbuf) == 0) {
        if (info != nullptr && info->run_frame != nullptr) info->run_frame();
    }

    if (frame_wram_hook != nullptr) frame_wram_hook(frame_counter, wram);
    write_traces();
    dsp_capture_write();
    frame_counter += 1;
    if (machine_coverage != nullptr) machine_coverage->tick();
    if (!audio_suppressed) {
        apu_frame_boundary();
        if (machine_mods != nullptr) machine_mods->frame_tick();
    }
    count_fps();
    if (info != nullptr && info->end_of_frame != nullptr) info->end_of_frame();
    return 0;
}
