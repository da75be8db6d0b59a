// The S-CPU's two DSP-1 ports and the per-command timing trace they feed.
#include <cstdio>
#include <cstring>

#include "coprocessors/dsp1/dsp1_internal.h"
#include "platform/env.h"

// The function-local static reads OSTREL_DSP1_TIMING_TRACE only on the first call and keeps that
// answer for the rest of the process. Tracing is on only when the value begins with '1'.
bool dsp1_timing_trace_enabled() {
    static const bool enabled = [] {
        const char* value = platform_getenv("OSTREL_DSP1_TIMING_TRACE");
        return value != nullptr && value[0] == '1';
    }();
    return enabled;
}

// stage counts completed port transfers since the last command byte. stage_cycles stores
// executed_cycles at each transfer, so dsp1_trace_request measures from the latest one.
void dsp1_trace_stage(dsp1* chip) {
    if (!dsp1_timing_trace_enabled()) return;
    chip->trace.stage++;
    chip->trace.stage_cycles = chip->executed_cycles;
}

// Gives the number of 16-bit parameter words the trace expects per command, or -1 for commands it
// does not list; 7 (command 0x02) is the most, the size of the words buffer.
int dsp1_command_inputs(uint8_t command) {
    switch (command) {
    case 0x00: case 0x20: case 0x04: case 0x10: return 2;
    case 0x02: return 7;
    case 0x06: case 0x08: case 0x0C: case 0x28: return 3;
    case 0x0A: return 1;
    case 0x18: return 4;
    case 0x80: return 0;
    default: return -1;
    }
}

void dsp1_trace_request(dsp1* chip) {
    if (!dsp1_timing_trace_enabled()) return;
    const dsp1_timing_trace& t = chip->trace;
    unsigned long long cycles = chip->executed_cycles - t.stage_cycles;
    std::fprintf(stderr, "[dsp1-timing] command=%02x stage=%u dsp_cycles=%llu\n", t.command, unsigned(t.stage), cycles);
    int inputs = dsp1_command_inputs(t.command);
    // The command byte counts as stage 1 and each parameter word adds one, so the inputs are
    // dumped once all have arrived. For example, 0x06 takes 3 inputs and is dumped at stage 4.
    if (inputs < 0 || t.stage != inputs + 1) return;
    std::fprintf(stderr, "[dsp1-compute] command=%02x input=", t.command);
    for (uint32_t i = 0; i < t.word_count; ++i) std::fprintf(stderr, "%s%04x", i == 0 ? "" : ",", unsigned(t.words[i]));
    std::fprintf(stderr, " dsp_cycles=%llu\n", cycles);
}

// A nonzero select gives the status high byte. While drc is set, each read returns the low byte
// and clears rqm. Otherwise reads alternate low then high, with drs naming the half that comes
// next. Only the high-byte read clears rqm and counts a trace stage.
uint8_t dsp1_read(dsp1* chip, uint8_t select) {
    if (chip == nullptr) return 0;
    if (select != 0) return uint8_t(dsp1_status_word(chip) >> 8);
    if (chip->drc != 0) {
        chip->rqm = 0;
        return uint8_t(chip->dr);
    }
    if (chip->drs == 0) {
        chip->drs = 1;
        return uint8_t(chip->dr);
    }
    chip->rqm = 0;
    chip->drs = 0;
    dsp1_trace_stage(chip);
    return uint8_t(chip->dr >> 8);
}

void dsp1_write(dsp1* chip, uint8_t select, uint8_t value) {
    // Writes to port 0 follow the same drc and drs pattern as reads. In the single-byte mode, a
    // byte written while rqm was set is taken as a new command and restarts the trace record.
    if (chip == nullptr || select != 0) return;  // the status port takes no writes
    if (chip->drc != 0) {
        uint8_t was_requesting = chip->rqm;
        chip->rqm = 0;
        chip->dr = uint16_t((chip->dr & 0xFF00) | value);
        if (was_requesting != 0) {
            chip->trace.command = value;
            chip->trace.stage = 0;
            chip->trace.word_count = 0;
        }
        dsp1_trace_stage(chip);
        return;
    }
    if (chip->drs == 0) {
        chip->drs = 1;
        chip->dr = uint16_t((chip->dr & 0xFF00) | value);
        return;
    }
    chip->dr = uint16_t((chip->dr & 0x00FF) | value << 8);
    chip->rqm = 0;
    chip->drs = 0;
    // Words beyond the seventh are not recorded, which is enough for every count in
    // dsp1_command_inputs.
    if (dsp1_timing_trace_enabled() && chip->trace.word_count < 7) chip->trace.words[chip->trace.word_count++] = chip->dr;
    dsp1_trace_stage(chip);
}
