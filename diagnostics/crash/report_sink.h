// The crash report's output: a static buffer drained into a file with raw
// writes, with its own number and string formatting. Safe in a signal handler.
#pragma once
#include <cstddef>
#include <cstdint>

struct report_sink {
    int fd;
    bool failed;
    int error;  // why the first write failed
    size_t length;
    char buffer[32 * 1024];
};

void sink_put(report_sink* sink, const char* text);
void sink_put_n(report_sink* sink, const char* text, size_t count);
void sink_u64(report_sink* sink, uint64_t value);
void sink_i64(report_sink* sink, int64_t value);
// The text through json_escape with the given output capacity (at most 1,024).
void sink_escaped(report_sink* sink, const char* text, size_t capacity);
// Fixed-point value/10,000 with four decimals.
void sink_fixed4(report_sink* sink, uint32_t scaled);
void sink_flush(report_sink* sink);
