// The bridge's bookkeeping rings: resume-address writes, control transfers
// and interpreted steps, with the names their printers use.
#include <cstring>

#include "runtime/system/frame_counter.h"
#include "runtime/bridge/interp_bridge.h"

interp_resume_record resume_ring[resume_ring_size];
uint64_t resume_ring_count = 0;
interp_edge_record_entry edge_ring[edge_ring_size];
uint64_t edge_ring_count = 0;
interp_step_record step_ring[step_ring_size];
uint64_t step_ring_count = 0;

static const char* const resume_reason_names[] = {
    "irq_pending", "deadline",        "d9_irq",      "d9_deadline",     "quiescent",     "stable_poll",
    "joypad_wait", "nested_handoff",  "yield_flag",  "wai",             "deadline_unwind", "yield_unwind",
    "yield_primitive", "step_cap",    "external",    "rollback",        "stp",
    "rti",
};
static const char* const resume_kind_names[] = {"set", "unwind_arm", "unwind_consume", "restore"};
static const char* const edge_kind_names[] = {"?",      "branch", "jump",     "call",
                                              "return", "vector", "external", "aot_call", "entry"};

const char* interp_resume_reason_name(uint8_t reason) {
    return reason < sizeof resume_reason_names / sizeof *resume_reason_names ? resume_reason_names[reason] : "?";
}
const char* interp_resume_kind_name(uint8_t kind) {
    return kind < sizeof resume_kind_names / sizeof *resume_kind_names ? resume_kind_names[kind] : "?";
}
const char* interp_edge_kind_name(uint8_t kind) {
    return kind < sizeof edge_kind_names / sizeof *edge_kind_names ? edge_kind_names[kind] : "?";
}

void interp_resume_record_add(uint32_t from, uint32_t to, uint16_t s, uint8_t reason, uint8_t kind) {
    interp_resume_record& r = resume_ring[resume_ring_count % resume_ring_size];
    r.from = from;
    r.to = to;
    r.frame = frame_counter;
    r.s = s;
    r.reason = reason;
    r.kind = kind;
    r.activation_depth = uint8_t(interp_activation_depth);
    r.sched_depth = uint8_t(interp_sched_depth);
    r.zero[0] = r.zero[1] = 0;
    resume_ring_count += 1;
}

void interp_edge_record(uint32_t from, uint32_t to, uint8_t kind, uint8_t opcode, uint16_t s) {
    uint64_t recent = edge_ring_count < 8 ? edge_ring_count : 8;
    for (uint64_t k = 1; k <= recent; k++) {
        interp_edge_record_entry& e = edge_ring[(edge_ring_count - k) % edge_ring_size];
        if (e.from == from && e.to == to && e.kind == kind) {
            e.hits += 1;
            e.last_frame = frame_counter;
            return;
        }
    }
    interp_edge_record_entry& e = edge_ring[edge_ring_count % edge_ring_size];
    e = {from, to, frame_counter, frame_counter, 1, s, kind, opcode};
    edge_ring_count += 1;
}

void interp_step_record_add(uint32_t address, uint16_t s, uint8_t opcode) {
    step_ring[step_ring_count % step_ring_size] = {address, frame_counter, s, opcode, 0};
    step_ring_count += 1;
}

void interp_rings_clear() {
    memset(resume_ring, 0, sizeof resume_ring);
    memset(edge_ring, 0, sizeof edge_ring);
    memset(step_ring, 0, sizeof step_ring);
    resume_ring_count = edge_ring_count = step_ring_count = 0;
}
