// SA-1 coprocessor: a second 65816 with 2 KiB of I-RAM, battery RAM access,
// a ROM memory controller, a timer, an arithmetic unit, a bit stream unit,
// DMA and character conversion. The S-CPU reaches it through the cartridge;
// it runs only when the cartridge catches it up to the master clock.
#pragma once
#include <cstddef>
#include <cstdint>

#include "coprocessors/coprocessor_irq.h"  // sa1_irq_to_scpu_pending
#include "runtime/interp/interp.h"

struct state_stream;

constexpr uint32_t sa1_chunk_size = 2238;
constexpr uint32_t sa1_iram_size = 2048;

// The register file as it travels in save states: one byte per stored bit
// or field, multi-byte values little-endian.
struct sa1_regs {
    uint8_t ccnt_irq, ccnt_wait, ccnt_reset, ccnt_nmi, ccnt_msg;
    uint8_t sie_irq, sie_cc_irq, reserved7;
    uint16_t crv, cnv, civ;
    uint8_t scnt_irq, scnt_irq_vector, scnt_nmi_vector, scnt_msg;
    uint8_t cie_irq, cie_timer, cie_dma, cie_nmi;
    uint16_t snv, siv;
    uint8_t tmc_linear, tmc_v_enable, tmc_h_enable, reserved29;
    uint16_t hcnt, vcnt;
    uint8_t mmc_switch[4];  // CXB..FXB bit 7
    uint8_t mmc_block[4];   // CXB..FXB bits 0-2
    uint8_t bmaps, bmap_bitmap, bmap_block;
    uint8_t sbwe, cbwe, bwpa, siwp, ciwp;
    uint8_t dma_enable, dma_priority, dma_cc, dma_cc_type1, dma_dest_bwram, dma_source;
    uint8_t cdma_end, cdma_chars, cdma_depth, reserved59;
    uint32_t sda, dda;
    uint16_t dtc;
    uint8_t bbf_2bit;
    uint8_t brf[16];
    uint8_t mcnt_cumulative, mcnt_divide, reserved89;
    int16_t ma;
    uint16_t mb;
    uint8_t reserved94[2];
    uint64_t mr;
    uint8_t overflow, vbd_auto, vbd_length, vbr_bit;
    uint32_t vda;
    uint8_t irq_to_scpu, cc_irq_to_scpu, irq_from_scpu, timer_irq, dma_irq, nmi_from_scpu;
    uint16_t hcr, vcr;
    uint8_t reserved122[6];
};
static_assert(sizeof(sa1_regs) == 128);
static_assert(offsetof(sa1_regs, crv) == 8);
static_assert(offsetof(sa1_regs, scnt_irq) == 14);
static_assert(offsetof(sa1_regs, snv) == 22);
static_assert(offsetof(sa1_regs, hcnt) == 30);
static_assert(offsetof(sa1_regs, mmc_switch) == 34);
static_assert(offsetof(sa1_regs, bmaps) == 42);
static_assert(offsetof(sa1_regs, dma_enable) == 50);
static_assert(offsetof(sa1_regs, cdma_end) == 56);
static_assert(offsetof(sa1_regs, sda) == 60);
static_assert(offsetof(sa1_regs, dtc) == 68);
static_assert(offsetof(sa1_regs, brf) == 71);
static_assert(offsetof(sa1_regs, mcnt_cumulative) == 87);
static_assert(offsetof(sa1_regs, ma) == 90);
static_assert(offsetof(sa1_regs, mr) == 96);
static_assert(offsetof(sa1_regs, overflow) == 104);
static_assert(offsetof(sa1_regs, vda) == 108);
static_assert(offsetof(sa1_regs, irq_to_scpu) == 112);
static_assert(offsetof(sa1_regs, hcr) == 118);

struct sa1 {
    const uint8_t* rom;  // cartridge ROM, not owned
    uint32_t rom_size;
    uint8_t* bwram;  // cartridge SRAM, not owned; may be null
    uint32_t bwram_size;
    uint8_t iram[sa1_iram_size];
    interp_cpu* cpu;
    sa1_regs regs;
    uint64_t clock;  // master cycles
    uint64_t insn_count;
    uint32_t timer_h;  // master cycles within the line
    uint16_t timer_v;  // lines
    uint8_t cc2_row;
    uint8_t cc1_active;
    uint8_t last_bus;
    uint8_t vector_select;  // 0 none, 1 entering NMI, 2 entering IRQ
    uint32_t wait_cycles;   // extra SA-1 cycles of the current step
    uint32_t scpu_bus_addr;
    // (NMI flag and NMI enable) as last seen by the run loop: the NMI request
    // is raised on its rise only, so a handler is not re-entered before it
    // can clear the flag.
    uint8_t nmi_line;
    // Set by an SA-1 write or a read with a side effect; lets the run loop
    // prove that a loop changes nothing but the clock.
    uint8_t loop_impure;
    // ROM of the system banks ($00-$3F, $80-$BF at $8000-$FFFF) through the
    // memory controller, one pointer per bank, for the controller settings
    // in rom_banks_for (its four CXB..FXB pairs as one word). A bank whose
    // 32 KiB do not lie whole in ROM has none and takes the full mapping.
    const uint8_t* rom_banks[128];
    uint64_t rom_banks_for;
};
static_assert(offsetof(sa1_regs, mmc_block) == offsetof(sa1_regs, mmc_switch) + 4);

sa1* sa1_create(const uint8_t* rom, uint32_t rom_size, uint8_t* bwram, uint32_t bwram_size);
void sa1_free(sa1* chip);
void sa1_reset(sa1* chip);
// Brings the SA-1 clock to `clock` without running anything.
void sa1_sync_clock(sa1* chip, uint64_t clock);
void sa1_set_scpu_bus_addr(sa1* chip, uint32_t address);
void sa1_run(sa1* chip, uint64_t target);
void sa1_serialize(sa1* chip, state_stream* stream);

// S-CPU side (through the cartridge and the I/O dispatch).
uint8_t sa1_scpu_read(sa1* chip, uint8_t bank, uint16_t address, uint8_t open_bus);
void sa1_scpu_write(sa1* chip, uint8_t bank, uint16_t address, uint8_t value);
uint8_t* sa1_map_ptr(sa1* chip, uint8_t bank, uint16_t address);

// The SA-1 CPU's bus.
uint8_t sa1_cpu_read(void* chip, uint32_t address);
void sa1_cpu_write(void* chip, uint32_t address, uint8_t value);

// Register writes.
void sa1_scpu_reg_write(sa1* chip, uint16_t address, uint8_t value);
void sa1_reg_write(sa1* chip, uint16_t address, uint8_t value);
void sa1_shared_reg_write(sa1* chip, uint16_t address, uint8_t value);

// ROM through the memory controller.
uint8_t sa1_rom_read(sa1* chip, uint8_t bank, uint16_t address, uint8_t open_bus);
const uint8_t* sa1_rom_ptr(sa1* chip, uint8_t bank, uint16_t address);
// The 4 KiB page of the S-CPU's NMI and IRQ vectors ($FFEA-$FFEF of banks
// $00 and $80): the SA-1's own SCNT writes switch them between ROM and the
// SNV/SIV registers, so sa1_rom_ptr may answer otherwise there at any time.
inline bool sa1_vector_page(uint8_t bank, uint16_t address) { return (bank & 0x7F) == 0 && address >= 0xF000; }
// ROM offset of a mapped address (no vector switch), or -1.
int64_t sa1_rom_offset(const sa1* chip, uint8_t bank, uint16_t address);

// BW-RAM write through the write protection (offset before wrapping).
void sa1_bwram_write(sa1* chip, uint32_t offset, uint8_t value);

// Units.
void sa1_timer_advance(sa1* chip, uint64_t master_cycles);
// Master cycles of advance after which the timer's flag is up, or
// UINT64_MAX when its settings never raise it.
uint64_t sa1_timer_cycles_to_flag(const sa1* chip);
void sa1_arith_run(sa1* chip);
uint8_t sa1_vbr_read(sa1* chip, uint32_t address);
uint16_t sa1_vbr_port(sa1* chip);
uint8_t sa1_vbr_fetch(sa1* chip);
void sa1_vbr_advance(sa1* chip, uint8_t length);
uint8_t sa1_bitmap_read(sa1* chip, uint32_t pixel);
void sa1_bitmap_write(sa1* chip, uint32_t pixel, uint8_t value);
void sa1_dma_run(sa1* chip);
uint8_t sa1_cc1_read(sa1* chip, uint32_t offset);
void sa1_cc2_row(sa1* chip);
