// What the capture's files and tables share inside the diagnostics folder.
#pragma once
#include <cstdint>
#include <string>

// Session side (coverage_session.cpp).
void tier2_call_flush_hook();
void tier2_forget_preparation_made_while_off();
const char* tier2_fallback_reason(uint32_t target, uint8_t mxe);

// Table side (coverage_capture.cpp and friends), for the manifest writer.
struct tier2_discovery;
void tier2_discovery_json(std::string* out, const tier2_discovery& row);
// Every row, each after "\n" + indent (the first) or ",\n" + indent.
void tier2_discoveries_json(std::string* out, const char* indent);
void tier2_ram_routines_json(std::string* out, const char* indent);
// The used cost slots, separated by ",".
void tier2_costs_json(std::string* out);
// Ends a capture's tables; the cost table goes when a capture begins.
void tier2_tables_clear();
void tier2_costs_clear();
void tier2_ram_routines_clear();

// printf onto the end of a string.
void text_out(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
