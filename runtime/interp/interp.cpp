// The interpreter record's life: creation, reset, exception entry, the
// save-state image and the process-wide counters.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "persist/stream/state_stream.h"
#include "runtime/interp/interp.h"
#include "runtime/interp/interp_internal.h"

uint64_t interp_insn_counter = 0;
const interp_page_map interp_no_pages = {};
uint64_t interp_cycle_counter = 0;

namespace {
constexpr int brk_report_limit = 8;
int brk_reports = 0;
}  // namespace

void interp_brk_report_count_reset() { brk_reports = 0; }

interp_cpu* interp_cpu_create(void* user, interp_read8_fn read8, interp_write8_fn write8) {
    interp_cpu* cpu = static_cast<interp_cpu*>(calloc(1, sizeof(interp_cpu)));
    if (cpu == nullptr) return nullptr;
    cpu->pages = &interp_no_pages;
    cpu->user = user;
    cpu->read8 = read8;
    cpu->write8 = write8;
    cpu->report_brk = 1;
    return cpu;
}

void interp_cpu_destroy(interp_cpu* cpu) { free(cpu); }

void interp_cpu_reset(interp_cpu* cpu) {
    cpu->a = cpu->x = cpu->y = 0;
    cpu->sp = 0x0100;
    cpu->dp = 0;
    cpu->pb = cpu->db = 0;
    cpu->flag_c = cpu->flag_z = cpu->flag_v = cpu->flag_n = cpu->flag_d = 0;
    cpu->flag_i = cpu->flag_x = cpu->flag_m = cpu->flag_e = 1;
    cpu->irq_pending = cpu->nmi_pending = cpu->waiting = cpu->stopped = 0;
    cpu->last_cycles = 0;
    uint8_t low = interp_read8(cpu, 0x00FFFC);
    cpu->pc = uint16_t(low | interp_read8(cpu, 0x00FFFD) << 8);
}

void interp_cpu_set_report_brk(interp_cpu* cpu, int on) {
    if (cpu != nullptr) cpu->report_brk = on ? 1 : 0;
}

uint64_t interp_insn_count() { return interp_insn_counter; }
uint64_t interp_cycle_count() { return interp_cycle_counter; }

// Common tail of every exception: I set, D clear, bank 0, PC from the vector.
static void interp_enter_vector(interp_cpu* c, uint16_t vector) {
    c->flag_i = 1;
    c->flag_d = 0;
    c->pb = 0;
    c->pc = interp_read16(c, vector, uint16_t(vector + 1));
}

// Native mode pushes the program bank as well and takes one cycle more.
// Emulation mode pushes P with bit 4 clear, so the handler can tell a
// hardware interrupt from BRK.
void interp_do_interrupt(interp_cpu* c, bool nmi) {
    if (c->flag_e) {
        interp_push16(c, c->pc);
        interp_push8(c, uint8_t(interp_get_p(c) & ~0x10));
        interp_enter_vector(c, nmi ? 0xFFFA : 0xFFFE);
        return;
    }
    interp_push8(c, c->pb);
    interp_push16(c, c->pc);
    interp_push8(c, interp_get_p(c));
    c->last_cycles++;
    interp_enter_vector(c, nmi ? 0xFFEA : 0xFFEE);
}

void interp_brk(interp_cpu* c) {
    if (c->report_brk && brk_reports < brk_report_limit) {
        brk_reports++;
        fprintf(stderr,
                "[brk] architectural BRK at $%02X:%04X (m=%d x=%d e=%d sp=$%04X) -- vectoring; a guest that "
                "reaches BRK is off the rails\n",
                c->pb, uint16_t(c->pc - 1), c->flag_m, c->flag_x, c->flag_e, c->sp);
    }
    interp_fetch8(c);  // signature byte
    if (c->flag_e) {
        interp_push16(c, c->pc);
        interp_push8(c, uint8_t(interp_get_p(c) | 0x10));
        interp_enter_vector(c, 0xFFFE);
        return;
    }
    interp_push8(c, c->pb);
    interp_push16(c, c->pc);
    interp_push8(c, interp_get_p(c));
    c->last_cycles++;
    interp_enter_vector(c, 0xFFE6);
}

void interp_cop(interp_cpu* c) {
    interp_fetch8(c);  // signature byte
    if (c->flag_e) {
        interp_push16(c, c->pc);
        interp_push8(c, interp_get_p(c));
        interp_enter_vector(c, 0xFFF4);
        return;
    }
    interp_push8(c, c->pb);
    interp_push16(c, c->pc);
    interp_push8(c, interp_get_p(c));
    c->last_cycles++;
    interp_enter_vector(c, 0xFFE4);
}

void interp_rti(interp_cpu* c) {
    interp_set_p(c, interp_pull8(c));
    c->pc = interp_pull16(c);
    if (!c->flag_e) {
        c->pb = interp_pull8(c);
        c->last_cycles++;
    }
}

namespace {
void put16(uint8_t* at, uint16_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}
uint16_t get16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }
}  // namespace

void interp_cpu_serialize(interp_cpu* cpu, state_stream* s) {
    uint8_t image[interp_state_image_size];
    uint16_t* words[6] = {&cpu->a, &cpu->x, &cpu->y, &cpu->sp, &cpu->pc, &cpu->dp};
    uint8_t* bytes[16] = {&cpu->pb,     &cpu->db,     &cpu->flag_c,      &cpu->flag_z,      &cpu->flag_v, &cpu->flag_n,
                          &cpu->flag_i, &cpu->flag_d, &cpu->flag_x,      &cpu->flag_m,      &cpu->flag_e, &cpu->irq_pending,
                          &cpu->nmi_pending, &cpu->waiting, &cpu->stopped, &cpu->report_brk};
    for (int i = 0; i < 6; i++) put16(image + 2 * i, *words[i]);
    for (int i = 0; i < 16; i++) image[12 + i] = *bytes[i];
    uint8_t packed[interp_state_image_size];
    memcpy(packed, image, sizeof image);
    state_transfer(s, image, sizeof image);
    if (memcmp(packed, image, sizeof image) == 0) return;  // a save, or a load of the same state
    for (int i = 0; i < 6; i++) *words[i] = get16(image + 2 * i);
    // A damaged image must not break the record's invariants: flag bytes are
    // 0 or 1, and the width and stack rules follow from E and X.
    for (int i = 0; i < 16; i++) *bytes[i] = i < 2 ? image[12 + i] : uint8_t(image[12 + i] != 0);
    interp_set_p(cpu, interp_get_p(cpu));
}
