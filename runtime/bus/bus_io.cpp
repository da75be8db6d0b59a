// The CPU bus's I/O window, the system bus with its B bus, the APU ports and
// the ROM pointer helpers.
#include <cstdio>

#include "apu/apu_events.h"
#include "apu/msu1/msu1.h"
#include "coprocessors/cx4/cx4.h"
#include "coprocessors/sa1/sa1.h"
#include "coprocessors/sdd1/sdd1.h"
#include "platform/host_lock.h"
#include "platform/env.h"
#include "ppu/ppu_ports.h"
#include "runtime/apu/apu.h"
#include "runtime/bus/bus.h"
#include "runtime/bus/bus_internal.h"
#include "runtime/cart/cart.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/cpu/cpu_io.h"
#include "runtime/dma/dma.h"
#include "runtime/hooks/mod_hooks.h"
#include "runtime/system/snes_system.h"

namespace {

// Set by the first unmapped lookup in rom_ptr_fallback, so the environment check and the print
// happen at most once.
bool offrails_noted = false;

inline uint8_t cart_type_of(const snes_cart* cart) { return cart != nullptr ? cart->type : uint8_t(cart_type_unknown); }

inline bool in_range(uint16_t address, uint16_t first, uint16_t last) { return address >= first && address <= last; }

// The SA-1 registers ($2200-$23FF) and its I-RAM ($3000-$37FF). They count only when the SA-1
// object exists.
inline bool sa1_window(const snes_cart* cart, uint16_t address) {
    return cart != nullptr && cart->type == cart_type_sa1 && cart->sa1 != nullptr &&
           (in_range(address, 0x2200, 0x23FF) || in_range(address, 0x3000, 0x37FF));
}

inline bool superfx_window(const snes_cart* cart, uint16_t address) {
    return cart_type_of(cart) == cart_type_superfx && in_range(address, 0x3000, 0x32FF);
}

inline bool sdd1_window(const snes_cart* cart, uint16_t address) {
    return cart_type_of(cart) == cart_type_sdd1 && in_range(address, 0x4800, 0x4807);
}

// Reads the byte at the WMDATA port address, then advances the address, wrapping at
// snes_wram_size. For example, $1FFFF is followed by 0 with a 128 KiB WRAM.
uint8_t wmdata_read(snes_system* sys) {
    uint8_t value = sys->wram[sys->wram_port];
    sys->wram_port = (sys->wram_port + 1) & (snes_wram_size - 1);
    return value;
}

void wmdata_write(snes_system* sys, uint8_t value) {
    sys->wram[sys->wram_port] = value;
    // The log hook sees the address that was written, before the increment.
    if (bus_write_log_hook != nullptr) bus_write_log_hook(sys->wram_port, value, "wmdata");
    sys->wram_port = (sys->wram_port + 1) & (snes_wram_size - 1);
}

// $2181-$2183 set bits 0-7, 8-15 and 16 of the port address, leaving the other bits as they were.
// Any other B address changes nothing.
void wram_port_write(snes_system* sys, uint8_t b_address, uint8_t value) {
    switch (b_address) {
    case 0x81: sys->wram_port = (sys->wram_port & 0x1FF00) | value; break;
    case 0x82: sys->wram_port = (sys->wram_port & 0x100FF) | uint32_t(value) << 8; break;
    case 0x83: sys->wram_port = (sys->wram_port & 0x0FFFF) | uint32_t(value & 1) << 16; break;
    default: break;
    }
}

// The 8-bit APU port read of the system bus; `low` is the B-bus address.
uint8_t apu_port_read8(snes_system* sys, uint8_t low) {
    // Without an APU the port reads 0. Otherwise the APU is synced, the hooks filter the latched
    // output port, and the read is recorded, all under the audio lock.
    if (sys->apu == nullptr) return 0;
    host_audio_lock();
    apu_sync_cpu_port();
    uint8_t value = apu_port_read_hooks(uint16_t(0x2100 | low), sys->apu->port_out[low & 3]);
    apu_event_cpu_rd(low & 3, value);
    host_audio_unlock();
    return value;
}

}  // namespace

// The SA-1 windows are checked first, ahead of the PPU, MSU-1 and other ranges. Each chip is
// caught up to the CPU's master clock before its register is read, so it has run up to this
// access.
uint8_t io_dispatch_read(uint16_t address, uint8_t open_bus) {
    snes_system* sys = snes_sys;
    snes_cart* cart = bus_cart();
    if (sa1_window(cart, address)) {
        cart_catch_up(cart, main_cpu_context.master_clock);
        return sa1_scpu_read(cart->sa1, 0, address, open_bus);
    }
    // MSU-1 reads work without a system object. With MSU-1 inactive they return the open bus.
    if (in_range(address, 0x2000, 0x2007)) return msu1_active() ? msu1_read(address) : open_bus;
    if (sys == nullptr) return open_bus;
    if (address == 0x2137) {
        snes_catch_up(sys, main_cpu_context.master_clock);  // the latched counters must be exact
        return ppu_read(sys->ppu, 0x37);
    }
    if (superfx_window(cart, address)) {
        cart_catch_up(cart, main_cpu_context.master_clock);
        return cart_read(cart, 0, address);
    }
    if (in_range(address, 0x2100, 0x213F)) return ppu_read(sys->ppu, address & 0xFF);
    // The APU ports go through the system bus, which reads them with apu_port_read8.
    if (in_range(address, 0x2140, 0x217F)) return snes_read(sys, address);
    if (address == 0x2180) return snes_read_bbus(sys, 0x80);
    if (address == 0x4016 || address == 0x4017) return snes_read_io(sys, address);
    // RDNMI drives only bits 7 and 3-0; bits 6-4 keep the last byte on the bus.
    if (address == 0x4210) return uint8_t((snes_read_io_fwd(address) & 0x8F) | (open_bus & 0x70));
    if (in_range(address, 0x4200, 0x421F)) return snes_read_io_fwd(address);
    if (in_range(address, 0x4300, 0x437F)) return dma_reg_read(sys->dma, address);
    if (sdd1_window(cart, address)) {
        cart_catch_up(cart, main_cpu_context.master_clock);
        return cart_read(cart, 0, address);
    }
    return open_bus;
}

// Only APU-port words with an APU present take the single-sync path. Every other address is read
// as two bytes, with the low byte as the high byte's open bus.
uint16_t io_dispatch_read16(uint16_t address) {
    snes_system* sys = snes_sys;
    if (!in_range(address, 0x2140, 0x217F) || sys == nullptr || sys->apu == nullptr) {
        uint8_t low = io_dispatch_read(address, main_cpu_context.open_bus);
        uint8_t high = io_dispatch_read(uint16_t(address + 1), low);
        return uint16_t(low | high << 8);
    }
    host_audio_lock();
    // Outside the frame run, the APU is caught up through the touch counter and the system. Inside
    // it, the APU is run to the current target here, and those cycles are counted under stats
    // context 1. The ports are read even if the sync timed out.
    if (!apu_in_frame) {
        apu_touch_catch_up();
        snes_catch_up_apu(sys);
    } else {
        apu_stats_set_context(1);
        uint64_t before = sys->apu->cycles;
        bool reached = apu_run_to_target(apu_target_cycles());
        apu_stats_add_cycles(0, sys->apu->cycles - before);
        apu_stats_set_context(0);
        if (!reached) std::fputs("[apu] CPU-port guest-clock sync timed out\n", stderr);
    }
    // The high byte wraps within the four ports: $2143 pairs with port 0.
    uint8_t low = sys->apu->port_out[address & 3];
    uint8_t high = sys->apu->port_out[(address + 1) & 3];
    host_audio_unlock();
    // The read hooks run after the lock is released, one per byte with that byte's address.
    low = apu_port_read_hooks(address, low);
    high = apu_port_read_hooks(uint16_t(address + 1), high);
    return uint16_t(low | high << 8);
}

// The whole system is caught up to the CPU clock before any write, so the PPU and other devices
// apply it at the right time. SA-1 and SuperFX register writes go straight to the cartridge.
void io_dispatch_write(uint16_t address, uint8_t value) {
    snes_system* sys = snes_sys;
    snes_cart* cart = bus_cart();
    if (sys != nullptr) snes_catch_up(sys, main_cpu_context.master_clock);
    if (sa1_window(cart, address) || superfx_window(cart, address)) {
        cart_catch_up(cart, main_cpu_context.master_clock);
        cart_write(cart, 0, address, value);
        return;
    }
    if (in_range(address, 0x2000, 0x2007)) {
        if (msu1_active()) msu1_write(address, value);
        return;
    }
    if (sys == nullptr) return;
    if (in_range(address, 0x2100, 0x213F)) {
        ppu_write(sys->ppu, address & 0xFF, value);
    } else if (in_range(address, 0x2140, 0x217F)) {
        // A machine mod may swallow an APU port write. apu_port_write is the unfiltered path.
        if (machine_mods == nullptr || !machine_mods->filter_apu_write(address, value)) apu_port_write(address, value);
    } else if (in_range(address, 0x2180, 0x2183)) {
        snes_write_bbus(sys, address & 0xFF, value);
    } else if (address == 0x4016) {
        // The joypad strobe: serial reads after a CPU strobe see fresh buttons.
        snes_write_io(sys, address, value);
    } else if (in_range(address, 0x4200, 0x421F)) {
        // HDMAEN and MEMSEL are mirrored into globals before the write is forwarded.
        // memsel_fast_rom sets snes_access_cycles' ROM speed for banks $80-$FF.
        if (address == 0x420C) hdmaen_last = value;
        if (address == 0x420D) memsel_fast_rom = value & 1;
        snes_write_io_fwd(address, value);
    } else if (in_range(address, 0x4300, 0x437F)) {
        dma_reg_write(sys->dma, address, value);
    } else if (sdd1_window(cart, address)) {
        cart_catch_up(cart, main_cpu_context.master_clock);
        cart_write(cart, 0, address, value);
    }
}

// $2118 is stored as one VRAM word after a catch-up. APU-port words are written high byte first,
// at address + 1. Every other word is written low byte first.
void io_dispatch_write16(uint16_t address, uint16_t value) {
    snes_system* sys = snes_sys;
    if (address == 0x2118 && sys != nullptr) {
        snes_catch_up(sys, main_cpu_context.master_clock);
        ppu_vram_store_word(sys->ppu, value);
    } else if (in_range(address, 0x2140, 0x217F)) {
        io_dispatch_write(uint16_t(address + 1), uint8_t(value >> 8));
        io_dispatch_write(address, uint8_t(value));
    } else {
        io_dispatch_write(address, uint8_t(value));
        io_dispatch_write(uint16_t(address + 1), uint8_t(value >> 8));
    }
}

uint8_t snes_read_io_fwd(uint16_t address) { return snes_sys != nullptr ? snes_read_io(snes_sys, address) : 0; }

void snes_write_io_fwd(uint16_t address, uint8_t value) {
    if (snes_sys != nullptr) snes_write_io(snes_sys, address, value);
}

// Outside the frame run, the APU is caught up and the port is written at once. Inside it, the
// write is queued with the current target time, and the APU steps one cycle each time the queue is
// full, until the push succeeds.
void apu_port_write(uint16_t address, uint8_t value) {
    snes_system* sys = snes_sys;
    if (sys == nullptr || sys->apu == nullptr) return;
    const uint8_t port = address & 3;
    host_audio_lock();
    if (!apu_in_frame) {
        apu_touch_catch_up();
        snes_catch_up_apu(sys);
    }
    apu_event_cpu_wr(port, value);
    if (!apu_in_frame) {
        apu_port_write_now(sys->apu, port, value);
    } else {
        uint64_t t = apu_target_cycles();
        while (!apu_port_queue_push(sys->apu, port, value, t)) apu_step_cycle(sys->apu);
    }
    host_audio_unlock();
}

// The system bus keeps no open bus. $2181-$21FF reads 0, and unmatched addresses go to cart_read,
// or read 0 without a cartridge. sys must be non-null.
uint8_t snes_read(snes_system* sys, uint32_t address24) {
    const uint8_t bank = uint8_t(address24 >> 16);
    const uint16_t address = uint16_t(address24);
    if ((bank & 0xFE) == 0x7E) return sys->wram[(bank & 1) << 16 | address];
    if (bus_is_system_bank(bank)) {
        if (address < 0x2000) return sys->wram[address];
        if (in_range(address, 0x2100, 0x213F)) return ppu_read(sys->ppu, address & 0xFF);
        if (in_range(address, 0x2140, 0x217F)) return apu_port_read8(sys, address & 0xFF);
        if (address == 0x2180) return wmdata_read(sys);
        if (in_range(address, 0x2181, 0x21FF)) return 0;
        if (address == 0x4016 || address == 0x4017 || in_range(address, 0x4200, 0x421F))
            return snes_read_io(sys, address);
        if (in_range(address, 0x4300, 0x437F)) return dma_reg_read(sys->dma, address);
    }
    return sys->cart != nullptr ? cart_read(sys->cart, bank, address) : 0;
}

// After the mapped handling, every write also reaches cart_write with its original bank and
// address, whether it went to WRAM, a register or nowhere.
void snes_write(snes_system* sys, uint32_t address24, uint8_t value) {
    const uint8_t bank = uint8_t(address24 >> 16);
    const uint16_t address = uint16_t(address24);
    if ((bank & 0xFE) == 0x7E) {
        uint32_t index = (bank & 1) << 16 | address;
        sys->wram[index] = value;
        if (bus_write_log_hook != nullptr) bus_write_log_hook(index, value, "snes_write");
    } else if (bus_is_system_bank(bank)) {
        if (address < 0x2000) {
            sys->wram[address] = value;
            if (bus_write_log_hook != nullptr) bus_write_log_hook(address, value, "snes_write_mirror");
        } else if (in_range(address, 0x2100, 0x213F)) {
            ppu_write(sys->ppu, address & 0xFF, value);
        } else if (in_range(address, 0x2140, 0x217F)) {
            apu_port_write(uint16_t(0x2100 | (address & 0xFF)), value);
        } else if (address == 0x2180) {
            wmdata_write(sys, value);
        } else if (in_range(address, 0x2181, 0x2183)) {
            wram_port_write(sys, address & 0xFF, value);
        } else if (address == 0x4016 || in_range(address, 0x4200, 0x421F)) {
            snes_write_io(sys, address, value);
        } else if (in_range(address, 0x4300, 0x437F)) {
            dma_reg_write(sys->dma, address, value);
            // The S-DD1 sees each DMA register write as it happens.
            if (cart_type_of(sys->cart) == cart_type_sdd1 && sys->cart->sdd1 != nullptr)
                sdd1_dma_reg_snoop(sys->cart->sdd1, address, value);
        }
    }
    if (sys->cart != nullptr) cart_write(sys->cart, bank, address, value);
}

// $00-$3F go to the PPU, $40-$7F to the APU ports (which use the low two bits), and $80 to WMDATA.
// All others, including the port-address registers $81-$83, read 0.
uint8_t snes_read_bbus(snes_system* sys, uint8_t b_address) {
    if (b_address < 0x40) return ppu_read(sys->ppu, b_address);
    if (b_address < 0x80) return apu_port_read8(sys, b_address);
    if (b_address == 0x80) return wmdata_read(sys);
    return 0;
}

void snes_write_bbus(snes_system* sys, uint8_t b_address, uint8_t value) {
    if (b_address < 0x40) {
        ppu_write(sys->ppu, b_address, value);
    } else if (b_address < 0x80) {
        apu_port_write(uint16_t(0x2100 | b_address), value);
    } else if (b_address == 0x80) {
        wmdata_write(sys, value);
    } else {
        wram_port_write(sys, b_address, value);
    }
}

// On CX4 carts, $6000-$7FFF of a system bank is served by the chip's RAM first, falling back to
// the cartridge map when cx4_ram_ptr returns null. WRAM banks never map.
const uint8_t* bus_rom_ptr_mapped(uint32_t address24) {
    snes_cart* cart = bus_cart();
    if (cart == nullptr) return nullptr;
    const uint8_t bank = uint8_t(address24 >> 16);
    const uint16_t address = uint16_t(address24);
    if (cart->type == cart_type_cx4 && cart->cx4 != nullptr && bus_is_system_bank(bank) && address >= 0x6000 &&
        address < 0x8000) {
        if (const uint8_t* p = cx4_ram_ptr(cart->cx4, address)) return p;
    }
    if ((bank & 0xFE) == 0x7E) return nullptr;
    return cart_map_ptr(cart, bank, address);
}

// Returns the mapped pointer, or the first ROM byte when the address maps nowhere. Only the first
// miss checks the environment switch.
const uint8_t* rom_ptr_fallback(uint32_t address24) {
    address24 &= 0xFFFFFF;
    if (const uint8_t* p = bus_rom_ptr_mapped(address24)) return p;
    if (!offrails_noted) {
        offrails_noted = true;
        const char* flag = platform_getenv("OSTREL_OFFRAILS_STDERR");
        // The switch counts as on when it is set, non-empty and does not start with '0'.
        if (flag != nullptr && flag[0] != '\0' && flag[0] != '0') {
            // The call-stack and bridge records are not in this build's bus
            // yet; the function and interpreter fields report none.
            std::fprintf(stderr, "[off-rails-romptr] addr=$%06X PB=$%02X DB=$%02X S=$%04X func=%s interp=$%06X\n",
                         address24, main_cpu_context.PB, main_cpu_context.DB, main_cpu_context.S, "<none>", 0u);
        }
    }
    snes_cart* cart = bus_cart();
    return cart != nullptr && cart->rom != nullptr && cart->rom_size != 0 ? cart->rom : nullptr;
}

// Only HiROM banks $40-$7D and $C0-$FD qualify. The answer is true when both banks map to the very
// same host byte.
bool hirom_mirror_equal(uint32_t address24) {
    snes_cart* cart = bus_cart();
    const uint8_t bank = uint8_t(address24 >> 16);
    const uint16_t address = uint16_t(address24);
    if (cart == nullptr || cart->type != cart_type_hirom) return false;
    const uint8_t b = bank & 0x7F;
    if (b < 0x40 || b > 0x7D) return false;
    const uint8_t* p = cart_map_ptr(cart, bank, address);
    return p != nullptr && p == cart_map_ptr(cart, bank ^ 0x80, address);
}

// For the ROM half ($8000-$FFFF) of a system bank, this compares the host pointers of the bank and
// its twin. Without a cartridge it returns true. Every other address is answered by
// hirom_mirror_equal.
bool rom_mirror_equal(uint32_t address24) {
    address24 &= 0xFFFFFF;
    const uint8_t bank = uint8_t(address24 >> 16);
    const uint16_t address = uint16_t(address24);
    if (bus_is_system_bank(bank) && address >= 0x8000) {
        snes_cart* cart = bus_cart();
        if (cart == nullptr) return true;
        const uint8_t* p = cart_map_ptr(cart, bank, address);
        return p != nullptr && p == cart_map_ptr(cart, bank ^ 0x80, address);
    }
    return hirom_mirror_equal(address24);
}
