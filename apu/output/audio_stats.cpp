// Audio statistics of the S-DSP output ring and the per-second line.
#include "apu/output/audio_stats.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/files/stream_failure.h"
#include "platform/files/write_told.h"

audio_stats_counters audio_stats{};

namespace {

// While a drop run stays open, a dropped sample more than 16,384 audio events after the run began
// counts as a new run.
constexpr uint64_t drop_run_event_window = 16384;
constexpr uint32_t stats_line_interval_ms = 1000;

// The state stays unread until the first stats line reads OSTREL_AUDIO_STATS.
enum class stats_output : uint8_t { unread, off, on };

stats_output output_state = stats_output::unread;
FILE* output_stream = nullptr;
// Used only to name the file in a write-failure message.
std::string output_path;  // of a stream other than standard error
bool write_failure_told = false;
bool header_written = false;

// The next dropped sample then starts a new run.
void close_drop_run() { audio_stats.drop_run_open = 0; }

void write_line(uint32_t now_ms, uint32_t fill) {
    if (output_state == stats_output::unread) audio_stats_apply_switch(platform_getenv("OSTREL_AUDIO_STATS"));
    if (output_state != stats_output::on) return;
    // The header is written once for each time the switch is applied, because
    // audio_stats_apply_switch clears header_written.
    if (!header_written) {
        std::fputs("# ms produced consumed dropped dropped_audible drop_runs underflows consume_calls occupancy "
                   "hiwater prod_cpu prod_audio missing_frames priming\n",
                   output_stream);
        header_written = true;
    }
    const audio_stats_counters& s = audio_stats;
    std::fprintf(output_stream, "%llu %llu %llu %llu %llu %llu %llu %llu %u %u %llu %llu %llu %llu\n",
                 (unsigned long long)now_ms, (unsigned long long)s.produced, (unsigned long long)s.consumed,
                 (unsigned long long)s.dropped, (unsigned long long)s.dropped_audible,
                 (unsigned long long)s.drop_runs, (unsigned long long)s.underflows,
                 (unsigned long long)s.consume_calls, fill, s.hiwater, (unsigned long long)s.prod_cpu,
                 (unsigned long long)s.prod_audio, (unsigned long long)s.missing_frames,
                 (unsigned long long)s.priming);
    const std::string failure = platform_stream_flush_failure(output_stream);
    // A flush failure is reported once per opened file; failures on standard error are not
    // reported.
    if (!failure.empty() && output_stream != stderr)
        platform_tell_not_written_once(&write_failure_told, output_path, failure);
}

}  // namespace

void audio_stats_apply_switch(const char* value) {
    // Standard error is never closed here.
    if (output_stream != nullptr && output_stream != stderr) std::fclose(output_stream);
    output_stream = nullptr;
    header_written = false;
    output_state = stats_output::off;
    // An empty value or "0" turns the output off, "1" selects standard error, and any other value
    // is a file path opened for appending.
    if (value == nullptr || value[0] == '\0' || (value[0] == '0' && value[1] == '\0')) return;
    if (value[0] == '1' && value[1] == '\0') {
        output_stream = stderr;
    } else {
        // Raw: a developer's statistics log, named by an environment switch.
        output_stream = std::fopen(value, "a");
        // If the file cannot be opened, the output stays off and the failure is reported.
        if (output_stream == nullptr) {
            platform_tell_not_written(value, std::strerror(errno));
            return;
        }
        output_path = value;
        write_failure_told = false;
    }
    output_state = stats_output::on;
}

FILE* audio_stats_stream() { return output_state == stats_output::on ? output_stream : nullptr; }

void audio_stats_sample(int16_t left, int16_t right, bool dropped, uint32_t fill) {
    audio_stats_counters& s = audio_stats;
    if (dropped) {
        // The run start is recorded after audio_events is incremented. Example: a run starting at
        // 100 stays one run until audio_events passes 16,484 while samples are still being
        // dropped.
        if (!s.drop_run_open || s.audio_events - s.drop_run_start > drop_run_event_window) {
            s.drop_runs += 1;
            s.audio_events += 1;
            s.drop_run_open = 1;
            s.drop_run_start = s.audio_events;
        }
        s.dropped += 1;
        // A dropped sample counts as audible when either channel's magnitude exceeds 256.
        if (std::abs(int(left)) > 256 || std::abs(int(right)) > 256) s.dropped_audible += 1;
    } else {
        close_drop_run();
    }
    s.produced += 1;
    if (s.context == audio_stats_context_cpu) s.prod_cpu += 1;
    if (s.context == audio_stats_context_audio) s.prod_audio += 1;
    if (fill > s.hiwater) s.hiwater = fill;

    // Once the switch is known to be off a point shows nothing: skip the clock
    // read, which would otherwise run for every sample.
    if (output_state == stats_output::off) return;
    uint32_t now = platform_tick_ms();
    // The unsigned subtraction gives the right elapsed time even after the millisecond tick wraps.
    if (now - s.last_line_ms >= stats_line_interval_ms) {
        s.last_line_ms = now;
        write_line(now, fill);
    }
}

void audio_stats_consume(uint32_t frames) {
    audio_stats.consume_calls += 1;
    audio_stats.consumed += frames;
    audio_stats.audio_events += 1;
    close_drop_run();
}

void apu_stats_dsp_write(uint8_t, uint8_t) {
    audio_stats.audio_events += 1;
    close_drop_run();
}

void audio_stats_underflow(uint32_t, uint32_t missing) {
    audio_stats.underflows += 1;
    // Missing frames accumulate across all underflows, and underflows counts the calls.
    audio_stats.missing_frames += missing;
}

void audio_stats_priming(uint32_t) { audio_stats.priming += 1; }

void apu_stats_set_context(int context) { audio_stats.context = context; }

void apu_stats_add_cycles(int kind, uint64_t cycles) {
    // Kinds other than 0 and 1 are ignored.
    if (kind == 0 || kind == 1) audio_stats.sync_cycles[kind] += cycles;
}
