// The bridge's state record "SRBI" (carried by run-ahead and rewind) and the
// printers of its rings that the crash report and the bail dump use.
#include <cstring>

#include "runtime/system/frame_counter.h"
#include "runtime/bridge/interp_bridge.h"

// Clears the whole record before filling it, so every byte not copied below (struct padding and
// each cache entry's zero fields) is zero in every saved record. A null record is ignored.
void interp_bridge_save(interp_bridge_state* record) {
    if (record == nullptr) return;
    memset(record, 0, sizeof *record);
    // interp_bridge_load checks this magic first and rejects any record that lacks it.
    record->magic = interp_bridge_state_magic;
    record->apu_pending_cycles = apu_pending_cycles;
    record->bridge_write_count = bridge_write_count;
    record->poll_read_count = poll_read_count;
    record->poll_change_count = poll_change_count;
    record->insn_bus_master = insn_bus_master;
    record->insn_bus_accesses = insn_bus_accesses;
    record->insn_accounting = insn_accounting;
    record->bridge_resume_pc = bridge_resume_pc;
    record->bridge_pending_yield = bridge_pending_yield;
    record->bridge_deadline = bridge_deadline;
    // The cache is copied one field at a time over all poll_cache_size entries.
    for (uint32_t i = 0; i < poll_cache_size; i++) {
        record->poll_cache[i].address = poll_cache[i].address;
        record->poll_cache[i].value = poll_cache[i].value;
        record->poll_cache[i].valid = poll_cache[i].valid;
    }
}

// A null record, or one whose magic does not match, leaves the live bridge state untouched.
// Otherwise every field that interp_bridge_save wrote is restored.
void interp_bridge_load(const interp_bridge_state* record) {
    if (record == nullptr || record->magic != interp_bridge_state_magic) return;
    apu_pending_cycles = record->apu_pending_cycles;
    bridge_write_count = record->bridge_write_count;
    poll_read_count = record->poll_read_count;
    poll_change_count = record->poll_change_count;
    insn_bus_master = record->insn_bus_master;
    insn_bus_accesses = record->insn_bus_accesses;
    insn_accounting = record->insn_accounting;
    // The jump is logged before bridge_resume_pc is overwritten, so the ring entry's "from" is
    // still the live PC and its "to" is the restored one. interp_resume can then show the
    // resume-PC change that a rewind or run-ahead load caused.
    if (bridge_resume_pc != record->bridge_resume_pc) {
        interp_resume_record_add(bridge_resume_pc, record->bridge_resume_pc, 0, resume_rollback, resume_restore);
    }
    bridge_resume_pc = record->bridge_resume_pc;
    bridge_pending_yield = record->bridge_pending_yield;
    bridge_deadline = record->bridge_deadline;
    for (uint32_t i = 0; i < poll_cache_size; i++) {
        poll_cache[i].address = record->poll_cache[i].address;
        poll_cache[i].value = record->poll_cache[i].value;
        poll_cache[i].valid = record->poll_cache[i].valid;
        // The zero fields are not taken from the record. They are cleared on every load.
        poll_cache[i].zero[0] = poll_cache[i].zero[1] = 0;
    }
}

// How many of the newest records to print: n, or every record kept when n is
// not positive or asks for more than were recorded.
static uint64_t print_count(int n, uint64_t recorded, uint64_t capacity) {
    // kept is the number of records still in the ring: the count written so far, capped at the
    // ring's capacity.
    uint64_t kept = recorded < capacity ? recorded : capacity;
    // For example, with recorded 10, capacity 64 and n 20, the result is all 10. With recorded
    // 1000, capacity 256 and n 300, the last line gives 256.
    if (n <= 0 || uint64_t(n) > recorded) return kept;
    return uint64_t(n) < kept ? uint64_t(n) : kept;
}

void interp_recent(int n, FILE* file) {
    FILE* out = file != nullptr ? file : stderr;
    uint64_t m = print_count(n, step_ring_count, step_ring_size);
    fprintf(out, "[interp_recent] last %d interp steps (of %llu total):\n", int(m),
            (unsigned long long)step_ring_count);
    // Prints oldest first. k = m reads the slot of record count - m and k = 1 reads the newest.
    // The count is the total ever written, so taking it modulo the ring size gives the slot.
    for (uint64_t k = m; k > 0; k--) {
        const interp_step_record& r = step_ring[(step_ring_count - k) % step_ring_size];
        fprintf(out, "  f%-6d $%06X op=%02X sp=%04X\n", int(r.frame), r.address, r.opcode, r.s);
    }
    // Edges get a quarter of n: n = 40 prints 10. A non-positive n passes through unchanged and
    // prints everything kept. n from 1 to 3 becomes 0, which print_count also treats as everything
    // kept.
    interp_edges(n > 0 ? n / 4 : n, file);
    // The resume ring always shows its newest 64 entries, whatever n is.
    interp_resume(64, file);
}

void interp_edges(int n, FILE* file) {
    FILE* out = file != nullptr ? file : stderr;
    uint64_t m = print_count(n, edge_ring_count, edge_ring_size);
    fprintf(out, "[interp_edges] last %d control transfers (of %llu recorded):\n", int(m),
            (unsigned long long)edge_ring_count);
    for (uint64_t k = m; k > 0; k--) {
        const interp_edge_record_entry& e = edge_ring[(edge_ring_count - k) % edge_ring_size];
        fprintf(out, "  f%-6d..%-6d %-8s $%06X -> $%06X op=%02X sp=%04X x%u\n", int(e.first_frame),
                int(e.last_frame), interp_edge_kind_name(e.kind), e.from, e.to, e.opcode, e.s, unsigned(e.hits));
    }
}

void interp_resume(int n, FILE* file) {
    FILE* out = file != nullptr ? file : stderr;
    uint64_t m = print_count(n, resume_ring_count, resume_ring_size);
    fprintf(out, "[interp_resume] last %d resume-PC writes (of %llu total):\n", int(m),
            (unsigned long long)resume_ring_count);
    for (uint64_t k = m; k > 0; k--) {
        const interp_resume_record& r = resume_ring[(resume_ring_count - k) % resume_ring_size];
        fprintf(out, "  f%-6d %-15s %-14s $%06X -> $%06X sp=%04X depth=%d sched=%d\n", int(r.frame),
                interp_resume_reason_name(r.reason), interp_resume_kind_name(r.kind), r.from, r.to, r.s,
                int(r.activation_depth), int(r.sched_depth));
    }
}

// Each path and ring entry packs the address in its upper 24 bits and the opcode in its low byte.
// The trace ring is indexed modulo 256.
void interp_trace(uint32_t entry_address, const uint32_t* entry_path, int path_length, const uint32_t* trace_ring,
                  long total_steps) {
    fprintf(stderr, "[interp_trace] BAIL entry=$%06X total_steps=%ld\n", entry_address, total_steps);
    fprintf(stderr, "[interp_trace] entry path:\n");
    for (int i = 0; i < path_length; i++) {
        fprintf(stderr, "    [%d] $%06X op=$%02X\n", i, entry_path[i] >> 8, entry_path[i] & 0xFF);
    }
    // Shows at most the newest 48 steps, oldest first. A null ring prints the header with no
    // steps.
    long shown = total_steps < 48 ? total_steps : 48;
    fprintf(stderr, "[interp_trace] last %ld steps (the spin):\n", shown);
    if (trace_ring == nullptr) return;
    for (long k = shown; k > 0; k--) {
        uint32_t e = trace_ring[uint64_t(total_steps - k) % 256];
        fprintf(stderr, "    $%06X op=$%02X\n", e >> 8, e & 0xFF);
    }
}
