// The coverage capture as the machine sees it: what the capture installs at
// start-up, and the switch it keeps. Nothing installed: no capture.
#pragma once
#include <cstdint>

// Kinds of hand-over rows.
enum tier2_site_kind : uint8_t {
    tier2_indirect_dispatch = 0,
    tier2_indirect_goto = 1,
    tier2_bank_miss = 2,
    tier2_call_gap = 3,
    tier2_goto_gap = 4,
};
// Outcomes of a hand-over.
enum tier2_outcome : int { tier2_bail = 0, tier2_completed = 1, tier2_observed = 2, tier2_yielded = 3 };

struct coverage_hooks {
    // The game's own default for the capture (snes_set_game_info).
    void (*set_game_default)(int flag);
    // A cartridge is starting: the previous capture's last checkpoint; then,
    // with its program bound, a capture named after the ROM's SHA-256 (hex
    // text), the program and the mapper.
    void (*end_session)();
    void (*begin_session)(const char* rom_sha256_hex, const char* module_id, const char* program_digest,
                          const char* mapper, const char* generation_digest);
    // Once per frame.
    void (*tick)();
    void (*checkpoint)(const char* title);
    void (*journal_flush)();
    // A hand-over to the interpreter (pending < 0: entered) and its outcome;
    // mxe is bit 0 X, bit 1 M, bit 2 E.
    int (*record_site)(uint32_t site, uint32_t target, uint8_t mxe, int kind, int pending);
    void (*record_outcome)(uint32_t site, uint32_t target, uint8_t mxe, int kind, int outcome);
    // One interpreted instruction: processor 0 the main CPU, 1 the SA-1;
    // mx is M << 1 | X.
    void (*cost_sample)(uint8_t processor, uint32_t pc24, uint8_t mx, uint8_t emulation, uint32_t cycles);
};

// Null: no capture.
extern const coverage_hooks* machine_coverage;

// The capture records: one byte that the interpreters test per instruction.
// The capture's switch sets it.
extern uint8_t tier2_capture_on;

// The installed capture while it records, else null.
inline const coverage_hooks* coverage_recording() { return tier2_capture_on ? machine_coverage : nullptr; }
