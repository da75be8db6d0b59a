// Save and load of a state in memory.
#include "persist/states/state_format.h"

#include <cstring>

#include "apu/output/resampler.h"
#include "apu/output/sample_voices.h"
#include "apu/sdsp/sdsp.h"
#include "persist/states/frame_chunks.h"
#include "persist/states/state_guard.h"
#include "persist/stream/state_stream.h"
#include "platform/host_lock.h"
#include "ppu/ppu.h"
#include "runtime/apu/apu.h"
#include "runtime/cart/cart.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/dma/dma.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/snes_system.h"
#include "runtime/system/state_version.h"
#include "runtime/system/system_serialize.h"

// Read on every load: nonzero skips audio_resample_reset and sample_voices_stop_all, and carries
// the DSP output ring across the load.
uint8_t state_load_keep_audio = 0;

namespace {

// The first eight bytes the PPU section must start with: four id characters, then the section
// length as a little-endian u32.
constexpr uint8_t ppu_chunk_head[8] = {'P', 'P', 'U', '0', uint8_t(snes_ppu_chunk_length),
                                       uint8_t(snes_ppu_chunk_length >> 8), uint8_t(snes_ppu_chunk_length >> 16),
                                       uint8_t(snes_ppu_chunk_length >> 24)};

uint32_t get_u32(const uint8_t* at) { return uint32_t(at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24); }
void put_u32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; i++) at[i] = uint8_t(value >> (8 * i));
}

// Without an active game or without the hook, state I/O is never refused.
bool state_io_refused() {
    const game_info* info = active_game_info;
    return info != nullptr && info->state_io_allowed != nullptr && !info->state_io_allowed();
}

// Null when there is no game or no guard id, and null means states are saved and loaded unwrapped.
const char* game_guard_id() {
    const game_info* info = active_game_info;
    return info != nullptr && info->guard_id != nullptr ? info->guard_id() : nullptr;
}

// The PPU chunk must stand where the layout puts it after the CPU, APU and
// DMA sections: catches a state whose early sections do not line up.
bool probe_structure(const uint8_t* state, uint64_t length, uint32_t version, snes_cpu_regs* regs,
                     dma_controller* dma) {
    // The probe reads the CPU and APU sections into the scratch copies passed in, on a skip stream
    // that starts after the header.
    state_buffer_stream probe = state_skip_stream_make(state, length, state_header_size);
    snes_cpu_regs_serialize(regs, &probe.ops);
    apu_serialize(snes_sys->apu, &probe.ops);
    uint8_t marker[8];
    // In states of version 7 and older the DMA section may have its older size. When the PPU head
    // stands exactly dma_section_size_old bytes ahead, that section is stepped over unparsed;
    // otherwise the current DMA serializer reads it. The length test keeps the peek inside the
    // state.
    if (version <= 7 && !probe.error && length - probe.position >= dma_section_size_old + 8 &&
        state_peek(&probe.ops, dma_section_size_old, marker, 8) && std::memcmp(marker, ppu_chunk_head, 8) == 0) {
        probe.position += dma_section_size_old;
    } else {
        dma_serialize(dma, &probe.ops);
        if (probe.error) return false;
    }
    return state_peek(&probe.ops, 0, marker, 8) && std::memcmp(marker, ppu_chunk_head, 8) == 0;
}

// For a guarded game the payload is written from offset reserve (48), so rsguard_wrap can place
// the guard header in front without moving bytes.
uint64_t save_state(uint8_t* buffer, uint64_t capacity, bool cold) {
    if (snes_sys == nullptr) return 0;
    const game_info* info = active_game_info;
    const char* id = nullptr;
    uint64_t reserve = 0;
    if (info != nullptr) {
        if (state_io_refused()) return 0;
        id = game_guard_id();
        if (id != nullptr) {
            reserve = rsguard_header_size;
            if (!rsguard_id_valid(id)) return 0;
        }
    }
    // A null buffer skips this test: it only measures.
    if (buffer != nullptr && capacity < reserve) return 0;

    state_buffer_stream out = cold ? state_cold_buffer_stream_make(buffer, capacity, reserve)
                                   : state_buffer_stream_make(buffer, capacity, reserve, true);
    uint8_t header[state_header_size];
    put_u32(header, state_magic_expected());
    put_u32(header + 4, state_version_written);
    state_transfer(&out.ops, header, sizeof header);

    host_audio_lock();
    // Sets the global version so every serializer writes the current layout.
    snes_state_version_set(state_version_written);
    snes_system_serialize(snes_sys, &out.ops);
    frame_chunks_write(&out.ops, buffer == nullptr);
    if (info != nullptr && info->save_extra != nullptr) info->save_extra(&out.ops);
    host_audio_unlock();

    if (out.error) return 0;
    // position includes the 48 reserved bytes: a position of 1048 is a payload of 1000, and
    // rsguard_wrap returns 1052.
    if (id != nullptr) return rsguard_wrap(buffer, capacity, out.position - rsguard_header_size, id);
    return out.position;
}

}  // namespace

// Load compares the header's magic with this value, so a state saved with a DSP-1 cartridge and
// one saved without it are refused by the other.
uint32_t state_magic_expected() {
    const snes_system* sys = snes_sys;
    const bool dsp1 = sys != nullptr && sys->cart != nullptr && sys->cart->dsp1 != nullptr;
    return dsp1 ? state_magic_dsp1 : state_magic_plain;
}

uint64_t state_save_buffer(uint8_t* buffer, uint64_t capacity) { return save_state(buffer, capacity, false); }

uint64_t state_save_buffer_cold(uint8_t* buffer, uint64_t capacity) { return save_state(buffer, capacity, true); }

namespace {

// Failures of the final pass (a stream error there means the dry pass and
// the real pass disagreed, which only a fault in a serializer can cause)
// leave the sections read so far in the machine; every other refusal comes
// before the machine is touched.
bool load_state(const uint8_t* data, uint64_t length, bool whole) {
    if (data == nullptr || length > state_load_max_length || snes_sys == nullptr) return false;
    const game_info* info = active_game_info;
    const char* id = nullptr;
    if (info != nullptr) {
        if (state_io_refused()) return false;
        id = game_guard_id();
    }
    const uint8_t* state = nullptr;
    uint64_t state_length = 0;
    // Checks the wrapper against the game's id, and gives the bytes inside it.
    if (!rsguard_unwrap(data, length, id, &state, &state_length)) return false;
    if (state == nullptr || state_length < state_header_size) return false;
    const uint32_t version = get_u32(state + 4);
    if (get_u32(state) != state_magic_expected()) return false;
    // A version of 5 or 11 is refused here, before any section is read.
    if (version < state_version_oldest || version > state_version_written) return false;
    if (info != nullptr) {
        if (version < info->min_state_version) return false;
        if (info->state_blob_allowed != nullptr && !info->state_blob_allowed(state, state_length)) return false;
    }

    snes_system* live = snes_sys;
    host_audio_lock();
    // Restored on every refusal below, so a refused load leaves the global version unchanged.
    const uint32_t remembered = snes_state_version();
    // The body walk writes three things that do not come from the stream:
    // fields older versions lack, the register image's E flag and the old
    // DMA form. Those land in copies; everything else passes unchanged.
    snes_system scratch = *live;
    snes_cpu_regs scratch_regs = *live->cpu_regs;
    dma_controller scratch_dma = *live->dma;
    scratch.cpu_regs = &scratch_regs;
    scratch.dma = &scratch_dma;

    if (!probe_structure(state, state_length, version, &scratch_regs, &scratch_dma)) {
        snes_state_version_set(remembered);
        host_audio_unlock();
        return false;
    }
    // The probe wrote into the copies, so they are reset to let the dry pass start from the live
    // values.
    scratch_regs = *live->cpu_regs;
    scratch_dma = *live->dma;
    // The dry pass walks the whole body only to learn where it ends; dry.position is then where
    // the chunks begin.
    state_buffer_stream dry = state_skip_stream_make(state, state_length, state_header_size);
    snes_state_version_set(version);
    snes_system_serialize(&scratch, &dry.ops);
    snes_state_version_set(remembered);
    // What may follow the body: the frame chunks, then the game's data.
    // Bytes nobody reads mean a damaged state.
    frame_chunks_found chunks;
    const bool chunks_intact = !dry.error && frame_chunks_find(state, state_length, dry.position, &chunks) &&
                               (!whole || frame_chunks_complete(chunks));
    const bool takes_extra = info != nullptr && info->load_extra != nullptr;
    // Trailing bytes no chunk accounts for refuse the load unless the game's load_extra can take
    // them.
    if (!chunks_intact || (chunks.end != state_length && !takes_extra)) {
        host_audio_unlock();
        return false;
    }

    sdsp* dsp = live->apu != nullptr ? live->apu->dsp : nullptr;
    sdsp_ring_state ring;
    const bool keep_audio = state_load_keep_audio != 0;
    // Saved before the real pass overwrites the DSP, so the output ring can be put back
    // afterwards.
    if (keep_audio && dsp != nullptr) sdsp_ring_save(dsp, &ring);

    state_buffer_stream in = state_buffer_stream_make(const_cast<uint8_t*>(state), state_length,
                                                      state_header_size, false);
    snes_state_version_set(version);
    snes_system_serialize(live, &in.ops);
    // The chunks are applied after the body's own after-load steps.
    if (!in.error) in.position = chunks.end;
    if (takes_extra && !in.error && in.position < state_length) info->load_extra(&in.ops, version);
    if (keep_audio && dsp != nullptr) sdsp_ring_restore(dsp, &ring);
    else if (!in.error) audio_resample_reset();
    host_audio_unlock();
    // A failure here comes after the live machine was written.
    if (in.error) return false;

    // frame_chunks_apply runs later, so when a resume chunk is present its catchup_clock replaces
    // this value.
    live->master_clock = main_cpu_context.master_clock;
    if (!keep_audio) sample_voices_stop_all();
    ppu_reset_sprite_tracking(live->ppu);
    host_audio_lock();
    frame_chunks_apply(chunks);
    host_audio_unlock();
    if (info != nullptr && info->after_load != nullptr) info->after_load(version);
    // Counts successful loads only.
    state_generation += 1;
    return true;
}

}  // namespace

bool state_load_buffer(const uint8_t* data, uint64_t length) { return load_state(data, length, false); }

bool state_load_buffer_whole(const uint8_t* data, uint64_t length) { return load_state(data, length, true); }
