/*
 * Builds or reuses the one emulated machine, points the runtime's shared handles (registers, DMA,
 * PPU, ROM, SRAM) at it, and loads the cartridge. With no ROM it loads a ROM-less cartridge with
 * 2048 bytes of SRAM instead. The ROM image's SHA-256 names the coverage session and binds the
 * compiled bodies before the game's init hook runs. snes_reset raises state_generation, resets the
 * hardware and puts the CPU context in its reset-line state. It clears SRAM unless told to keep it
 * and resets audio under the host lock, and the game's after_reset hook runs last.
 */
#include "runtime/system/snes_init.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apu/apu_events.h"
#include "apu/msu1/msu1.h"
#include "apu/output/resampler.h"
#include "platform/host_lock.h"
#include "ppu/ppu.h"
#include "ppu/ppu_ports.h"
#include "runtime/apu/apu.h"
#include "runtime/cart/cart.h"
#include "runtime/cart/cart_load.h"
#include "runtime/recomp/compiled_entry.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/dma/dma.h"
#include "runtime/hooks/coverage_hooks.h"
#include "runtime/hooks/write_log_hooks.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/frame_driver.h"
#include "runtime/system/hash.h"
#include "runtime/recomp/program_module.h"
#include "runtime/system/snes_system.h"

const game_info* active_game_info = nullptr;
snes_cpu_regs* snes_regs = nullptr;
dma_controller* snes_dma = nullptr;
uint8_t* snes_rom = nullptr;
// Digest of the loaded image; for a ROM-less start it is the digest of zero bytes.
uint8_t snes_rom_sha256[32];
uint8_t* snes_sram = nullptr;
uint32_t snes_sram_size = 0;
// Raised by each snes_reset; the S-DSP capture in run_frame exits when it changes between marking
// and writing.
uint64_t state_generation = 0;
frame_wram_hook_fn frame_wram_hook = nullptr;
snapshot_extra_size_fn snapshot_extra_size_hook = nullptr;
void* snes_spc_player = nullptr;

namespace {

constexpr uint32_t romless_sram_size = 2048;

// Only reset is called: the record behind snes_spc_player is read with this layout, and the first
// two fields are skipped.
struct spc_player_ops {
    void* first;
    void* second;
    void (*reset)(void* record);
};

// Writes 2*count digits and a terminator, so out needs 2*count+1 bytes; 32 digest bytes need 65.
void hex_lower(const uint8_t* bytes, int count, char* out) {
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < count; i++) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    out[2 * count] = '\0';
}

// Names the session of the coverage capture after the ROM and the program.
void begin_coverage_session(const snes_cart* cart) {
    static bool exit_flush_registered = false;
    if (!exit_flush_registered) {
        // Marked done only if atexit succeeded, so a failed registration is tried again at the
        // next session.
        exit_flush_registered = std::atexit(coverage_flush_game) == 0;
    }
    // Any earlier session is closed before the new one opens.
    if (machine_coverage != nullptr) machine_coverage->end_session();

    char rom_hex[65];
    hex_lower(snes_rom_sha256, 32, rom_hex);

    const program_module* module = program_module_active();
    if (module == nullptr) module = program_module_lookup("main");
    // Compiled bodies only ever run against the dump they were made from.
    compiled_entry_bind(module, snes_rom_sha256);
    // Binding is done even when no coverage capture is present.
    if (machine_coverage == nullptr) return;
    const char* type_name = cart_type_name(cart->type);
    if (module != nullptr) {
        machine_coverage->begin_session(rom_hex, module->module_id, module->program_digest, type_name,
                                        module->generation_digest != nullptr ? module->generation_digest : "");
    } else {
        machine_coverage->begin_session(rom_hex, "main", "", type_name, "");
    }
}

// What the reset line does to the 65816: emulation mode, 8-bit registers,
// interrupts masked, binary mode, stack on page 1, banks and direct page 0.
// The clocks and A keep running values.
void cpu_context_hardware_reset(snes_cpu_context* ctx) {
    ctx->flag_e = 1;
    ctx->flag_m = 1;
    ctx->flag_x = 1;
    ctx->flag_i = 1;
    ctx->flag_d = 0;
    // The high bytes are dropped because x=1 makes the index registers 8-bit.
    ctx->X &= 0xFF;
    ctx->Y &= 0xFF;
    ctx->S = 0x01FF;
    ctx->D = 0;
    ctx->DB = 0;
    ctx->PB = 0;
    ctx->host_return_valid = 0;
    // P is rebuilt from the kept C, Z, V and N with I, X and M set and D clear.
    ctx->P = uint8_t(ctx->flag_c | ctx->flag_z << 1 | 1 << 2 | 1 << 4 | 1 << 5 | ctx->flag_v << 6 | ctx->flag_n << 7);
}

void give_romless_sram(snes_cart* cart) {
    cart_load(cart, cart_type_unknown, nullptr, 0, 0);
    cart->sram = static_cast<uint8_t*>(std::calloc(romless_sram_size, 1));
    // A failed allocation leaves SRAM absent with size 0.
    cart->sram_size = cart->sram != nullptr ? romless_sram_size : 0;
}

}  // namespace

const char* game_name_or_unknown() {
    return active_game_info != nullptr && active_game_info->name != nullptr ? active_game_info->name : "unknown";
}

void coverage_flush_game() {
    if (machine_coverage != nullptr) machine_coverage->checkpoint(game_name_or_unknown());
}

void snapshot_extra_size_hook_set(snapshot_extra_size_fn hook) { snapshot_extra_size_hook = hook; }

void snes_set_game_info(const game_info* info) {
    active_game_info = info;
    snapshot_extra_size_hook_set(nullptr);
    if (machine_coverage != nullptr)
        machine_coverage->set_game_default(info != nullptr && info->coverage_default != 0 ? 1 : 0);
    msu1_init();
}

snes_system* SnesInit(const uint8_t* rom, uint32_t size) {
    // One machine per process: a second start reuses the object and only
    // replaces the cartridge.
    if (snes_sys == nullptr) snes_sys = snes_system_init(wram);
    snes_system* sys = snes_sys;
    if (sys == nullptr) return nullptr;
    snes_set_dma_clock_hook(dma_clock_to_context);
    snes_set_write_log_hook(machine_write_log != nullptr ? machine_write_log->wram_write : nullptr);
    if (machine_write_log != nullptr) machine_write_log->address_log_init();

    snes_cpu_context_init(&main_cpu_context, wram);
    cart_set_clock(sys->cart, &main_cpu_context.insn_start_clock);
    snes_regs = sys->cpu_regs;
    snes_dma = sys->dma;
    snes_ppu = sys->ppu;
    apu_event_set_hclock_hook(bus_hv_position);

    if (size == 0) {
        give_romless_sram(sys->cart);
        snes_rom = nullptr;
        sha256(nullptr, 0, snes_rom_sha256);
        // The ROM-less path has no system or register reset; init runs before the PPU and DMA are
        // reset.
        if (active_game_info != nullptr && active_game_info->init != nullptr) active_game_info->init();
        ppu_reset(sys->ppu);
        dma_init(sys->dma);
    } else {
        // Sizes above 0x7FFFFFFF are refused because snes_load takes an int32_t length.
        if (rom == nullptr || size > 0x7FFFFFFFu || !snes_load(sys, rom, int32_t(size))) return nullptr;
        snes_rom = sys->cart->rom;
        // A non-positive image_length is hashed as zero bytes.
        sha256(snes_rom, uint64_t(sys->cart->image_length > 0 ? sys->cart->image_length : 0), snes_rom_sha256);
        begin_coverage_session(sys->cart);
        if (active_game_info != nullptr && active_game_info->init != nullptr) active_game_info->init();
        snes_system_reset(sys, true);
        apu_timing_reset();
        // After the reset the system clock is set to the CPU context's master clock.
        sys->master_clock = main_cpu_context.master_clock;
        snes_cpu_regs_reset();
    }
    snes_sram = sys->cart->sram;
    snes_sram_size = sys->cart->sram_size;
    return sys;
}

// Unlike cpu_context_hardware_reset, this register block is left in native mode with 16-bit A and
// index registers.
void snes_cpu_regs_reset() {
    if (snes_sys == nullptr || snes_sys->cpu_regs == nullptr) return;
    snes_cpu_regs* regs = snes_sys->cpu_regs;
    regs->S = 0x01FF;
    regs->D = 0;
    regs->flag_i = 1;
    regs->flag_d = 0;
    regs->flag_x = 0;
    regs->flag_m = 0;
    regs->flag_e = 0;
}

void snes_reset(uint32_t flags) {
    snes_system* sys = snes_sys;
    if (sys == nullptr) return;
    state_generation += 1;
    // Frame counter, APU frame timing, touch counts, sample voices and the
    // refresh accounting all restart at the current CPU clock.
    apu_timing_reset();
    snes_system_reset(sys, true);
    sys->master_clock = main_cpu_context.master_clock;
    snes_cpu_regs_reset();
    ppu_reset(sys->ppu);
    // SRAM survives only when snes_reset_keep_sram is passed.
    if ((flags & snes_reset_keep_sram) == 0 && sys->cart->sram != nullptr)
        std::memset(sys->cart->sram, 0, sys->cart->sram_size);

    // A console reset restarts the CPU at the reset vector in emulation mode;
    // main-line code must not go on against the cleared machine.
    cpu_context_hardware_reset(&main_cpu_context);
    // Together with the hardware reset, this makes the next frame enter at the reset vector.
    frame_driver_reset();

    // The resampler and the SPC player's reset hook run together under the host audio lock.
    host_audio_lock();
    audio_resample_reset();
    if (snes_spc_player != nullptr) {
        const spc_player_ops* ops = static_cast<const spc_player_ops*>(snes_spc_player);
        if (ops->reset != nullptr) ops->reset(snes_spc_player);
    }
    host_audio_unlock();
    // The game's hook runs after every part of the machine has been reset.
    if (active_game_info != nullptr && active_game_info->after_reset != nullptr) active_game_info->after_reset();
}

// The value counts snes_reset calls.
uint64_t state_load_count() { return state_generation; }
