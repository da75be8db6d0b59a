// Scheduling helpers of the run loop: the quiescent ring that stops a
// spinning scheduler run, and the cheap skip of the game's wait loop.
#include <cstring>

#include "runtime/cart/cart.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/interp/interp.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/bridge/interp_bridge_internal.h"
#include "runtime/system/snes_system.h"

void quiescent_ring_clear(quiescent_ring* ring) {
    memset(ring->bucket_mask, 0, sizeof ring->bucket_mask);
    memset(ring->slot_bucket, 255, sizeof ring->slot_bucket);
}

static void key_from_cpu(quiescent_key* key, const interp_cpu* cpu) {
    key->address = uint32_t(cpu->pb) << 16 | cpu->pc;
    key->a = cpu->a;
    key->x = cpu->x;
    key->y = cpu->y;
    key->s = cpu->sp;
    key->d = cpu->dp;
    key->db = cpu->db;
    key->pb = cpu->pb;
    key->flags[0] = cpu->flag_m;
    key->flags[1] = cpu->flag_x;
    key->flags[2] = cpu->flag_e;
    key->flags[3] = cpu->flag_n;
    key->flags[4] = cpu->flag_v;
    key->flags[5] = cpu->flag_z;
    key->flags[6] = cpu->flag_c;
    key->flags[7] = cpu->flag_i;
    key->flags[8] = cpu->flag_d;
    memset(key->zero, 0, sizeof key->zero);
    key->write_count = bridge_write_count;
    key->poll_reads = poll_read_count;
    key->poll_byte_reads = poll_byte_reads;
}

static uint8_t key_bucket(const quiescent_key& key) {
    uint64_t h = 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&key);
    for (size_t i = 0; i < sizeof key; i += 8) {
        uint64_t word;
        memcpy(&word, bytes + i, 8);
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    }
    return uint8_t(h >> 58);
}

// The bucket's slots from the newest entry back to the oldest: the entry of
// step i - 1 sits in slot (i - 1) mod 64, so rotating the mask puts that slot
// on the top bit. Matching the newest pass first lets a loop stop on its
// third pass instead of waiting until its first recorded pass is replaced.
int quiescent_test(quiescent_ring* ring, const interp_cpu* cpu, uint32_t i) {
    static_assert(sizeof(quiescent_key) % 8 == 0);
    static_assert(quiescent_slots == 64);
    quiescent_key key;
    key_from_cpu(&key, cpu);
    const uint8_t bucket = key_bucket(key);
    const uint32_t current = i % quiescent_slots;
    uint32_t repeat = 0;
    uint64_t order = ring->bucket_mask[bucket];
    order = current == 0 ? order : order << (64 - current) | order >> current;
    while (order != 0) {
        const int top = 63 - __builtin_clzll(order);
        order &= ~(1ull << top);
        const uint32_t slot = (uint32_t(top) + current) % quiescent_slots;
        if (ring->step[slot] == 0 || i - ring->step[slot] > 256) continue;
        if (memcmp(&ring->key[slot], &key, sizeof key) != 0) continue;
        repeat = ring->repeat[slot] + 1;
        if (repeat >= 2) return 1;
        break;
    }
    const uint32_t slot = current;
    if (ring->slot_bucket[slot] != 255) ring->bucket_mask[ring->slot_bucket[slot]] &= ~(1ull << slot);
    ring->key[slot] = key;
    ring->step[slot] = i;
    ring->repeat[slot] = repeat;
    ring->slot_bucket[slot] = bucket;
    ring->bucket_mask[bucket] |= 1ull << slot;
    return 0;
}

// ---------------------------------------------------------------- idle loop

// $C0:84B2 LDA $D9 / $C0:84B4 BEQ $84B2, the main line's wait for the NMI flag.
static constexpr uint32_t idle_loop_top = 0xC084B2;
static constexpr uint32_t idle_loop_branch = 0xC084B4;
static constexpr uint16_t idle_loop_exit = 0x84B6;
static constexpr uint8_t idle_loop_code[4] = {0xA5, 0xD9, 0xF0, 0xFC};
static int idle_loop_code_state = -1;  // -1 not read yet, 0 no, 1 yes

static bool idle_loop_code_present(snes_cpu_context* ctx) {
    if (idle_loop_code_state < 0) {
        idle_loop_code_state = 1;
        for (uint32_t k = 0; k < 4; k++) {
            if (bridge_read8(ctx, idle_loop_top + k) != idle_loop_code[k]) idle_loop_code_state = 0;
        }
    }
    return idle_loop_code_state == 1;
}

static void idle_charge(snes_cpu_context* ctx, uint32_t cycles, uint32_t master) {
    ctx->cpu_cycles += cycles;
    ctx->master_clock += master;
    interp_apu_credit(ctx, master);
    if (snes_sys != nullptr) {
        snes_catch_up(snes_sys, ctx->master_clock);
        cart_catch_up(snes_sys->cart, ctx->master_clock);
    }
    ctx->insn_start_clock = ctx->master_clock;
}

static bool deadline_reached(const snes_cpu_context* ctx) {
    return bridge_deadline != 0 && ctx->master_clock >= bridge_deadline;
}

// The BEQ at $84B4; true when it was taken (the loop goes on).
static bool idle_branch(snes_cpu_context* ctx, interp_cpu* cpu) {
    if (cpu->flag_z) {
        cpu->pc = uint16_t(idle_loop_top);
        idle_charge(ctx, 3, 18);
        return true;
    }
    cpu->pc = idle_loop_exit;
    idle_charge(ctx, 2, 12);
    return false;
}

int idle_loop_skip(snes_cpu_context* ctx, interp_cpu* cpu) {
    if (interp_switches().idle_skip_off || snes_sys == nullptr) return 0;
    const uint32_t pc24 = uint32_t(cpu->pb) << 16 | cpu->pc;
    if (pc24 != idle_loop_top && pc24 != idle_loop_branch) return 0;
    if (cpu->flag_i || !cpu->flag_m || cpu->flag_e || cpu->dp != 0) return 0;
    if (!snes_sys->virq_enable || snes_sys->vtime != 216) return 0;
    if (!idle_loop_code_present(ctx)) return 0;
    for (;;) {
        if (!cpu->flag_i && snes_sys->irq_flag) return resume_d9_irq + 1;
        if (deadline_reached(ctx)) return resume_d9_deadline + 1;
        if (cpu->pc == uint16_t(idle_loop_top)) {
            const uint8_t flag = ctx->wram[0x00D9];
            cpu->a = uint16_t((cpu->a & 0xFF00) | flag);
            cpu->flag_z = flag == 0;
            cpu->flag_n = flag >> 7;
            idle_charge(ctx, 3, 18);
            cpu->pc = uint16_t(idle_loop_branch);
            if (!cpu->flag_i && snes_sys->irq_flag) return resume_d9_irq + 1;
            if (deadline_reached(ctx)) return resume_d9_deadline + 1;
        }
        if (!idle_branch(ctx, cpu)) return 0;
    }
}
