// Headless test runner: loads a cartridge image with SnesInit and runs frames
// through a test game_info whose frame entry is the frame driver and whose
// draw hook renders the frame. Exposes work RAM, VRAM and the rendered frame.
// One machine per process, as in the program: loading another image replaces
// the cartridge and restarts the machine.
//
// Header-only: test programs link the subsystem libraries before the support
// library, so the runner's calls into them must be compiled into the test.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "persist/states/resume_record.h"
#include "persist/stream/state_stream.h"
#include "ppu/ppu.h"
#include "runtime/apu/apu.h"
#include "runtime/bus/bus.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/dma/dma.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/frame_driver.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/recomp/recomp_stack.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/snes_system.h"
#include "runtime/system/state_version.h"
#include "runtime/system/system_serialize.h"
#include "tests/support/test_paths.h"

struct snes_system;

constexpr int runner_frame_width = 256;
constexpr int runner_frame_height = 224;

// A body plus the frame-boundary record (CPU context, frame driver's resume
// point, bridge record, clocks and counters) replays frames exactly.
struct runner_snapshot {
    std::vector<uint8_t> body;
    rbrs_record record;
};

class snes_runner {
public:
    snes_runner();
    // Loads a .sfc/.smc image; false with error() set when it is refused.
    bool load_file(const std::string& path);
    bool load_image(const std::vector<uint8_t>& image);
    const std::string& error() const { return error_; }

    // Runs frames with the input word (port 1 bits 0-11, port 2 bits 12-23);
    // each frame is drawn when drawing is on (the default).
    void run_frames(int count, uint32_t input = 0);
    void set_drawing(bool on) { drawing_ = on; }
    // Frames run since the last load, and how many the watchdog cut short.
    int frames_run() const { return frames_run_; }
    int watchdog_trips() const { return watchdog_trips_; }

    snes_system* system() const;
    const uint8_t* wram() const;
    uint8_t wram_byte(uint32_t index) const;
    uint16_t wram_word(uint32_t index) const;
    const uint16_t* vram() const;
    // 256 x 224 pixels of the last drawn frame, row stride 256.
    const uint32_t* frame() const { return pixels_.data(); }

    // FNV-1a of work RAM, VRAM and the CPU registers and clock.
    uint64_t machine_hash() const;

    // The save-state body at the current version.
    std::vector<uint8_t> save_body() const;
    // Loads a body of the given version as the state loader does: a probe of
    // the picture unit's chunk and a dry pass must succeed before the machine
    // is touched. False (machine unchanged) for a short or misaligned body.
    bool load_body(const std::vector<uint8_t>& body, uint32_t version);

    runner_snapshot snapshot() const;
    bool restore(const runner_snapshot& snap);

private:
    std::vector<uint32_t> pixels_;
    std::string error_;
    int frames_run_ = 0;
    int watchdog_trips_ = 0;
    bool drawing_ = true;
};


namespace snes_runner_detail {

inline const game_info runner_game = [] {
    game_info info{};
    info.name = "runner";
    info.init = frame_driver_reset;
    info.run_frame = frame_driver_run;
    info.draw_frame = frame_driver_render_lines;
    return info;
}();

inline constexpr uint8_t ppu_chunk_head[8] = {'P', 'P', 'U', '0', 0x60, 0x04, 0x01, 0x00};

inline uint64_t fnv1a64(uint64_t hash, const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; i++) {
        hash ^= p[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// Finds the picture unit's chunk where the version's layout puts it.
inline bool probe_body(const std::vector<uint8_t>& body, uint32_t version) {
    snes_system* live = snes_sys;
    snes_cpu_regs regs = *live->cpu_regs;
    dma_controller dma = *live->dma;
    state_buffer_stream probe = state_skip_stream_make(body.data(), body.size(), 0);
    snes_cpu_regs_serialize(&regs, &probe.ops);
    apu_serialize(live->apu, &probe.ops);
    uint8_t marker[8];
    if (version <= 7 && !probe.error && body.size() - probe.position >= dma_section_size_old + 8 &&
        state_peek(&probe.ops, dma_section_size_old, marker, 8) && std::memcmp(marker, ppu_chunk_head, 8) == 0) {
        probe.position += dma_section_size_old;
    } else {
        dma_serialize(&dma, &probe.ops);
        if (probe.error) return false;
    }
    return state_peek(&probe.ops, 0, marker, 8) && std::memcmp(marker, ppu_chunk_head, 8) == 0;
}

}  // namespace snes_runner_detail

inline snes_runner::snes_runner() : pixels_(size_t(runner_frame_width) * runner_frame_height, 0) {}

inline bool snes_runner::load_file(const std::string& path) {
    std::string bytes;
    if (!read_file_bytes(path, &bytes)) {
        error_ = "cannot read " + path;
        return false;
    }
    return load_image(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

inline bool snes_runner::load_image(const std::vector<uint8_t>& image) {
    interp_bridge_reset_activation();
    interp_rings_clear();
    interp_run_counters_clear();
    abandon_audit_reset();
    memsel_fast_rom = 0;
    snes_set_game_info(&snes_runner_detail::runner_game);
    if (image.empty() || SnesInit(image.data(), uint32_t(image.size())) == nullptr) {
        error_ = "SnesInit refused the image";
        return false;
    }
    ppu_set_widescreen(snes_sys->ppu, 0);
    ppu_set_output(snes_sys->ppu, pixels_.data(), runner_frame_width * 4, 0);
    std::fill(pixels_.begin(), pixels_.end(), 0);
    frames_run_ = 0;
    watchdog_trips_ = 0;
    error_.clear();
    return true;
}

inline void snes_runner::run_frames(int count, uint32_t input) {
    for (int i = 0; i < count; i++) {
        snes_run_frame(input);
        if (watchdog_fired) watchdog_trips_ += 1;
        if (drawing_ && active_game_info->draw_frame != nullptr) active_game_info->draw_frame();
        frames_run_ += 1;
    }
}

inline snes_system* snes_runner::system() const { return snes_sys; }
inline const uint8_t* snes_runner::wram() const { return ::wram; }
inline uint8_t snes_runner::wram_byte(uint32_t index) const { return ::wram[index & (snes_wram_size - 1)]; }
inline uint16_t snes_runner::wram_word(uint32_t index) const {
    return uint16_t(wram_byte(index) | wram_byte(index + 1) << 8);
}
inline const uint16_t* snes_runner::vram() const { return snes_sys->ppu->vram; }

inline uint64_t snes_runner::machine_hash() const {
    const snes_cpu_context& c = main_cpu_context;
    uint64_t h = 0xCBF29CE484222325ull;
    h = snes_runner_detail::fnv1a64(h, ::wram, snes_wram_size);
    h = snes_runner_detail::fnv1a64(h, snes_sys->ppu->vram, sizeof snes_sys->ppu->vram);
    const uint16_t words[] = {c.A, c.X, c.Y, c.S, c.D};
    h = snes_runner_detail::fnv1a64(h, words, sizeof words);
    const uint8_t bytes[] = {c.DB,     c.PB,     c.flag_m, c.flag_x, c.flag_e, c.flag_n,
                             c.flag_v, c.flag_z, c.flag_c, c.flag_i, c.flag_d};
    h = snes_runner_detail::fnv1a64(h, bytes, sizeof bytes);
    h = snes_runner_detail::fnv1a64(h, &c.master_clock, sizeof c.master_clock);
    return snes_runner_detail::fnv1a64(h, &frame_vector, sizeof frame_vector);
}

inline std::vector<uint8_t> snes_runner::save_body() const {
    const uint32_t remembered = snes_state_version();
    snes_state_version_set(snes_state_version_current);
    state_buffer_stream measure = state_buffer_stream_make(nullptr, UINT64_MAX, 0, true);
    snes_system_serialize(snes_sys, &measure.ops);
    std::vector<uint8_t> body(measure.position);
    state_buffer_stream out = state_buffer_stream_make(body.data(), body.size(), 0, true);
    snes_system_serialize(snes_sys, &out.ops);
    snes_state_version_set(remembered);
    if (out.error || out.position != body.size()) body.clear();
    return body;
}

inline bool snes_runner::load_body(const std::vector<uint8_t>& body, uint32_t version) {
    snes_system* live = snes_sys;
    if (!snes_runner_detail::probe_body(body, version)) return false;

    // Dry pass over copies of the parts the walk writes without the stream.
    snes_system scratch = *live;
    snes_cpu_regs regs = *live->cpu_regs;
    dma_controller dma = *live->dma;
    scratch.cpu_regs = &regs;
    scratch.dma = &dma;
    const uint32_t remembered = snes_state_version();
    state_buffer_stream dry = state_skip_stream_make(body.data(), body.size(), 0);
    snes_state_version_set(version);
    snes_system_serialize(&scratch, &dry.ops);
    snes_state_version_set(remembered);
    if (dry.error) return false;

    state_buffer_stream real = state_buffer_stream_make(const_cast<uint8_t*>(body.data()), body.size(), 0, false);
    snes_state_version_set(version);
    snes_system_serialize(live, &real.ops);
    snes_state_version_set(remembered);
    return !real.error;
}

inline runner_snapshot snes_runner::snapshot() const {
    runner_snapshot s{};
    s.body = save_body();
    rbrs_capture(&s.record);
    return s;
}

inline bool snes_runner::restore(const runner_snapshot& s) {
    if (!load_body(s.body, snes_state_version_current)) return false;
    rbrs_restore(&s.record);
    return true;
}
