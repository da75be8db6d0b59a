/*
 * Collects report text in the sink's 32 KiB buffer and drains it to its descriptor with raw
 * writes; numbers are formatted in stack arrays, so nothing allocates. Data reaches the file only
 * when the buffer fills or sink_flush runs, so the writer must flush last.
 */
#include "diagnostics/crash/report_sink.h"

#include <cstring>

#include "diagnostics/json_escape.h"
#include "platform/crash/crash_signals.h"
#include "platform/crash/signal_safe_text.h"

void sink_flush(report_sink* sink) {
    // After the first failed write, later flushes drop their bytes but still empty the buffer, so
    // puts go on and error keeps the first cause.
    if (sink->length > 0 && !sink->failed && !platform_raw_write(sink->fd, sink->buffer, sink->length)) {
        sink->failed = true;
        sink->error = platform_last_error();
    }
    sink->length = 0;
}

void sink_put_n(report_sink* sink, const char* text, size_t count) {
    while (count > 0) {
        // Flushes only when the buffer is full, so 40,000 bytes go out as 32,768 with 7,232 left
        // buffered.
        if (sink->length == sizeof sink->buffer) sink_flush(sink);
        size_t room = sizeof sink->buffer - sink->length;
        const size_t take = count < room ? count : room;
        std::memcpy(sink->buffer + sink->length, text, take);
        sink->length += take;
        text += take;
        count -= take;
    }
}

void sink_put(report_sink* sink, const char* text) {
    if (text != nullptr) sink_put_n(sink, text, std::strlen(text));
}

void sink_u64(report_sink* sink, uint64_t value) {
    char digits[24];
    safe_text text = safe_text_over(digits, sizeof digits);
    safe_text_u64(&text, value);
    sink_put_n(sink, digits, text.length);
}

void sink_i64(report_sink* sink, int64_t value) {
    char digits[24];
    safe_text text = safe_text_over(digits, sizeof digits);
    safe_text_i64(&text, value);
    sink_put_n(sink, digits, text.length);
}

void sink_escaped(report_sink* sink, const char* text, size_t capacity) {
    char escaped[1024];
    if (capacity > sizeof escaped) capacity = sizeof escaped;
    sink_put_n(sink, escaped, json_escape(text, escaped, capacity));
}

// Example: 1234567 gives 123.4567 and 5 gives 0.0005.
void sink_fixed4(report_sink* sink, uint32_t scaled) {
    char digits[24];
    safe_text text = safe_text_over(digits, sizeof digits);
    safe_text_u64(&text, scaled / 10000);
    safe_text_char(&text, '.');
    safe_text_u64_padded(&text, scaled % 10000, 4);
    sink_put_n(sink, digits, text.length);
}
