// last_run_report.json: sections 1 to 21, in the order and layout that
// readers of earlier reports know.
#include "diagnostics/crash/post_mortem.h"

#include <atomic>
#include <cstring>
#include <thread>

#include "diagnostics/crash/crash_report.h"
#include "diagnostics/crash/report_sink.h"
#include "platform/crash/crash_signals.h"
#include "platform/crash/host_fatal.h"
#include "platform/crash/stacks/module_table.h"
#include "platform/crash/signal_safe_text.h"
#include "platform/crash/stacks/stack_unwind.h"
#include "platform/crash/stacks/thread_stacks.h"
#include "runtime/bus/bus.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/system/frame_counter.h"
#include "runtime/interp/interp.h"
#include "runtime/recomp/recomp_stack.h"
#include "runtime/system/snes_system.h"

namespace {

// Held for the whole of post_mortem. A second report started while one is being written, whether
// from another thread or from a crash inside the report itself, finds it taken and writes nothing.
std::atomic<int> report_lock{0};
// The sink and the scratch buffer are static, so a report written from a signal handler needs
// neither allocation nor a large stack frame; report_lock keeps two reports from sharing them.
report_sink sink;
char scratch[abandon_report_json_capacity];

platform_system_facts system_facts;
// Set by post_mortem_gather_facts; post_mortem reads the facts itself when crash_handlers_install
// has not.
bool facts_read = false;
crash_sdl_facts sdl_facts{};

// How long another thread may take to hand over its stack.
constexpr int thread_answer_wait_ms = 100;

// Same bounded retry as breadcrumb_lock_try: 200 attempts with a yield between them, then false.
bool report_lock_try() {
    for (int attempt = 0; attempt < 200; attempt++) {
        int expected = 0;
        if (report_lock.compare_exchange_strong(expected, 1, std::memory_order_acquire)) return true;
        std::this_thread::yield();
    }
    return false;
}

void put_version(report_sink* s, uint32_t major, uint32_t minor, uint32_t micro) {
    sink_u64(s, major);
    sink_put(s, ".");
    sink_u64(s, minor);
    sink_put(s, ".");
    sink_u64(s, micro);
}

const char* driver_name(const char* (*fn)()) {
    // A missing query function and a null answer both print "(none)".
    const char* name = fn != nullptr ? fn() : nullptr;
    return name != nullptr ? name : "(none)";
}

void modules_json(report_sink* s) {
    const int count = platform_module_count();
    sink_put(s, "  \"modules\": [");
    for (int i = 0; i < count; i++) {
        const platform_module* m = platform_module_at(i);
        // Only the first entry lacks the leading comma, which keeps the array valid JSON; with no
        // modules the array comes out as "[]".
        sink_put(s, i == 0 ? "\n    {\"base\": " : ",\n    {\"base\": ");
        sink_u64(s, m->base);
        sink_put(s, ", \"size\": ");
        sink_u64(s, uint32_t(m->size));
        sink_put(s, ", \"path\": \"");
        sink_escaped(s, m->path, 1024);
        sink_put(s, "\", \"build_id\": \"");
        sink_put(s, m->build_id);
        sink_put(s, "\"}");
    }
    sink_put(s, count > 0 ? "\n  ],\n" : "],\n");
}

// build, os, sdl, modules, breadcrumbs and fatal.
void crash_report_host_json(report_sink* s) {
    sink_put(s, "  \"build\": {\"game\": \"");
    sink_escaped(s, host_report_game(), 128);
    sink_put(s, "\", \"version\": \"");
    sink_escaped(s, host_report_version(), 128);
    // No PE header here: the no-signature value.
    sink_put(s, "\", \"pe_timestamp\": 0},\n");

    sink_put(s, "  \"os\": {\"platform\": \"linux\", \"version\": \"");
    put_version(s, system_facts.version[0], system_facts.version[1], system_facts.version[2]);
    sink_put(s, "\", \"arch\": ");
    sink_u64(s, system_facts.arch);
    sink_put(s, ", \"cpus\": ");
    sink_u64(s, system_facts.cpus);
    sink_put(s, ", \"cpu_brand\": \"");
    sink_escaped(s, system_facts.cpu_brand, 128);
    uint64_t total = 0, available = 0;
    platform_memory_bytes(&total, &available);
    sink_put(s, "\", \"ram_total_mb\": ");
    // Shifting bytes right by 20 gives whole mebibytes, rounded down.
    sink_u64(s, total >> 20);
    sink_put(s, ", \"ram_avail_mb\": ");
    sink_u64(s, available >> 20);
    sink_put(s, "},\n");

    sink_put(s, "  \"sdl\": {\"compiled\": \"");
    put_version(s, sdl_facts.compiled[0], sdl_facts.compiled[1], sdl_facts.compiled[2]);
    sink_put(s, "\", \"linked\": \"");
    const uint32_t v = sdl_facts.linked_packed;
    // The linked version is packed as major x 1000000 + minor x 1000 + micro, so 2030010 prints as
    // 2.30.10.
    put_version(s, v / 1000000, v / 1000 % 1000, v % 1000);
    sink_put(s, "\", \"video_driver\": \"");
    sink_escaped(s, driver_name(sdl_facts.video_driver), 64);
    sink_put(s, "\", \"audio_driver\": \"");
    sink_escaped(s, driver_name(sdl_facts.audio_driver), 64);
    sink_put(s, "\"},\n");

    modules_json(s);

    // A lock still held (by a thread that crashed inside it) leaves the
    // section empty rather than waiting forever.
    const bool locked = breadcrumb_lock_try() != 0;
    sink_put(s, "  \"breadcrumbs\": {\"write_idx\": ");
    // When the lock was not taken, a write index of 0 and an empty event list stand in for the
    // ring.
    sink_u64(s, locked ? breadcrumb_write_index() : 0);
    sink_put(s, ", \"events\": [");
    const breadcrumb* entry = nullptr;
    // breadcrumb_listed returns null past the last listed line, which ends the loop; without the
    // lock the loop never starts.
    for (uint32_t k = 0; locked && (entry = breadcrumb_listed(k)) != nullptr; k++) {
        sink_put(s, k == 0 ? "\n    {\"t_ms\": " : ",\n    {\"t_ms\": ");
        sink_u64(s, entry->t_ms);
        sink_put(s, ", \"msg\": \"");
        sink_escaped(s, entry->msg, 384);
        sink_put(s, "\"}");
    }
    // Even an empty list closes on its own line, as "[\n  ]".
    sink_put(s, "\n  ]},\n");
    // The fatal key appears only when a fatal error was recorded and the lock was taken, so
    // readers must treat it as optional.
    if (locked && fatal_text_locked() != nullptr) {
        sink_put(s, "  \"fatal\": \"");
        sink_escaped(s, fatal_text_locked(), 1024);
        sink_put(s, "\",\n");
    }
    if (locked) breadcrumb_lock_release();
}

void seh_json(report_sink* s, const platform_fault* fault) {
    // Signal and atexit reports pass no fault and get "seh": null, so the key is always present.
    if (fault == nullptr) {
        sink_put(s, "  \"seh\": null,\n");
        return;
    }
    sink_put(s, "  \"seh\": {\n    \"code\": ");
    // The code and addresses are written in decimal here, unlike the hex of the standard-error
    // banner.
    sink_u64(s, fault->signal);
    sink_put(s, ",\n    \"address\": ");
    sink_u64(s, fault->address);
    sink_put(s, ",\n    \"last_recomp_func\": \"");
    sink_put(s, recomp_last_func != nullptr ? recomp_last_func : "(none)");
    sink_put(s, "\"");
    if (fault->has_access) {
        sink_put(s, ",\n    \"access\": \"");
        sink_put(s, fault->access);
        sink_put(s, "\",\n    \"fault_addr\": ");
        sink_u64(s, fault->fault_addr);
    }
    sink_put(s, "\n  },\n");
}

void status_and_cpu_json(report_sink* s) {
    const snes_cpu_context& c = main_cpu_context;
    sink_put(s, "  \"status\": {\n    \"frame\": ");
    // frame_counter is written as a signed 32-bit value.
    sink_i64(s, int32_t(frame_counter));
    sink_put(s, ",\n    \"main_cycles\": ");
    sink_u64(s, io_touch_count);
    // The trace and dbpb write indices are always written as 0.
    sink_put(s, ",\n    \"trace_write_idx\": 0,\n    \"dbpb_write_idx\": 0\n  },\n");
    // One entry per register: the text before it, holding its key and separators, and its value,
    // written in decimal.
    const struct {
        const char* lead;
        uint32_t value;
    } fields[] = {{"  \"cpu\": {\n    \"A\": ", c.A}, {", \"X\": ", c.X},
                  {", \"Y\": ", c.Y},                {", \"S\": ", c.S},
                  {", \"D\": ", c.D},                {",\n    \"DB\": ", c.DB},
                  {", \"PB\": ", c.PB},              {", \"P\": ", c.P},
                  {",\n    \"m_flag\": ", c.flag_m}, {", \"x_flag\": ", c.flag_x},
                  {", \"emulation\": ", c.flag_e}};
    for (const auto& f : fields) {
        sink_put(s, f.lead);
        sink_u64(s, f.value);
    }
    sink_put(s, "\n  },\n");
}

void wram_json(report_sink* s) {
    static const struct {
        const char* key;
        uint32_t offset;
        uint32_t count;
    } arrays[] = {{"GameMode_0100", 0x0100, 16},     {"DP_0080", 0x0080, 32},
                  {"DP_low_0000", 0x0000, 32},       {"sprite_type_009E", 0x009E, 12},
                  {"sprite_status_14C8", 0x14C8, 12}, {"player_state_1925", 0x1925, 32},
                  {"init_sig_7F8000", 0x18000, 4}};
    sink_put(s, "  \"wram\": {\n");
    bool first = true;
    // Each array is written as count decimal values read from wram starting at its offset; the key
    // names the array for readers.
    for (const auto& a : arrays) {
        sink_put(s, first ? "    \"" : ",\n    \"");
        first = false;
        sink_put(s, a.key);
        sink_put(s, "\": [");
        for (uint32_t i = 0; i < a.count; i++) {
            if (i > 0) sink_put(s, ",");
            sink_u64(s, wram[a.offset + i]);
        }
        sink_put(s, "]");
    }
    sink_put(s, "\n  },\n");
}

void recomp_stack_json(report_sink* s) {
    const recomp_stack_state& st = recomp_stack;
    sink_put(s, "  \"recomp_stack\": {\n    \"top\": ");
    sink_i64(s, st.depth);
    sink_put(s, ",\n    \"last_func\": \"");
    sink_put(s, recomp_last_func != nullptr ? recomp_last_func : "(none)");
    sink_put(s, "\",\n    \"frames\": [");
    // shown is the depth capped at recomp_stack_capacity. Names are written from the highest index
    // down, so a depth of 3 writes names[2], names[1] and names[0]; a negative depth writes no
    // names, and top still gives the depth as stored.
    const int32_t shown = st.depth < recomp_stack_capacity ? st.depth : recomp_stack_capacity;
    for (int32_t i = shown - 1; i >= 0; i--) {
        sink_put(s, i == shown - 1 ? "\"" : ",\"");
        // A null name is written as "?".
        sink_escaped(s, st.names[i] != nullptr ? st.names[i] : "?", 256);
        sink_put(s, "\"");
    }
    sink_put(s, "]\n  },\n");
}

void runtime_sections_json(report_sink* s) {
    safe_text text = safe_text_over(scratch, sizeof scratch);
    stack_balance_json_buf(&text);
    abandon_report_json_buf(&text);
    // Both sections are formatted as text into scratch and then copied into the sink unchanged, so
    // their own text decides the separators between them and their neighbours.
    sink_put_n(s, text.data, text.length);
}

void dispatch_log_json(report_sink* s) {
    // Fixed placeholder sections keep every expected key present, each flagged as disabled and
    // empty.
    sink_put(s, "  \"dispatch_log\": {\"disabled\":true,\"total\":0,\"shown\":0,\"events\":[]},\n");
}

void diag_disabled_json(report_sink* s) {
    sink_put(s, "  \"ppu_frames\": {\"disabled\":true,\"snaps\":[]},\n");
    sink_put(s, "  \"wram_probes\": {\"disabled\":true},\n");
    sink_put(s, "  \"dma_events\": {\"disabled\":true,\"events\":[]},\n");
}

void interp_share_json(report_sink* s) {
    const snes_cpu_context& c = main_cpu_context;
    const uint64_t interp_cycles = interp_cycle_count();
    // share is the interpreter's part of the CPU cycles in millionths; see interp_share_scaled.
    const uint32_t share = interp_share_scaled(interp_cycles, c.cpu_cycles);
    sink_put(s, "  \"execution_share\": {\"frame\": ");
    sink_i64(s, int32_t(frame_counter));
    sink_put(s, ", \"interp_insns\": ");
    sink_u64(s, interp_insn_count());
    sink_put(s, ", \"interp_cycles\": ");
    sink_u64(s, interp_cycles);
    sink_put(s, ", \"cpu_cycles\": ");
    sink_u64(s, c.cpu_cycles);
    sink_put(s, ", \"master_cycles\": ");
    sink_u64(s, c.master_clock);
    sink_put(s, ", \"interp_cycle_pct\": ");
    sink_fixed4(s, share);
    sink_put(s, ", \"aot_cycle_pct\": ");
    // With no CPU cycles both shares are written as 0, not as 0 and the full share.
    sink_fixed4(s, c.cpu_cycles == 0 ? 0 : 1000000 - share);
    sink_put(s, "},\n");
}

void fixed_disabled_json(report_sink* s) {
    sink_put(s, "  \"trace_recent\": {\"disabled\": true},\n");
    sink_put(s, "  \"dbpb_recent\": {\"disabled\": true},\n");
    sink_put(s, "  \"scoped_tripwire\": {\"disabled\": true},\n");
    sink_put(s, "  \"px_tripwire\": {\"disabled\": true},\n");
}

struct thread_walk {
    report_sink* sink;
    const platform_signal_context* context;  // the failing thread's, when a signal handed one over
    bool symbols;  // only outside a signal handler
    // Thread id of the thread writing the report; its stack is read locally rather than requested.
    uint32_t current;
    // Entries written so far: it picks the comma and the array opening, and lets threads_json tell
    // an empty listing from a failed one.
    int count;
};

// A frame is named by its symbol when one is known, else by its module and
// the offset that addr2line reads; its file is the module's path.
void frame_json(report_sink* s, const platform_stack& stack, int i, bool symbols) {
    // The module and the symbol come from the lookup address, while the pc written below is the
    // raw stacked value.
    const uint64_t address = platform_stack_lookup_address(stack, i);
    const platform_module* module = platform_module_holding(address);
    char name[256] = "?";
    // Symbols are looked up only when the walk allows it; otherwise, or when lookup fails, the
    // name becomes the module file, "+0x" and the address minus the module's bias, or "?" when no
    // module holds the address.
    if (!symbols || !platform_symbol_name(address, name, sizeof name)) {
        safe_text text = safe_text_over(name, sizeof name);
        if (module != nullptr) {
            safe_text_put(&text, platform_module_file_name(module));
            safe_text_put(&text, "+0x");
            safe_text_hex(&text, address - module->bias, 1, false);
        } else {
            safe_text_put(&text, "?");
        }
    }
    sink_put(s, i == 0 ? "{\"i\":" : ",{\"i\":");
    sink_i64(s, i);
    sink_put(s, ",\"pc\":");
    sink_u64(s, stack.pcs[i]);
    sink_put(s, ",\"name\":\"");
    sink_escaped(s, name, 256);
    sink_put(s, "\",\"file\":\"");
    sink_escaped(s, module != nullptr ? module->path : "?", 512);
    // The line is always written as 0.
    sink_put(s, "\",\"line\":0}");
}

// The current thread: from the signal's context, else from where
// host_fatal was called on this thread, else from here.
void current_thread_stack(const thread_walk* walk, platform_stack* stack) {
    const platform_stack* fatal = host_fatal_stack();
    // A stack saved by host_fatal is used only when it was saved on this same thread.
    if (walk->context != nullptr) platform_stack_from_signal(walk->context, stack);
    else if (fatal != nullptr && fatal->tid == walk->current) *stack = *fatal;
    else platform_stack_of_caller(stack);
}

// Called by platform_threads_each once per thread. The stack starts zeroed, so a thread that does
// not answer still gets rip, rsp and rbp of 0 and an empty frame list.
void thread_entry(void* context, uint32_t tid, const char* name) {
    thread_walk* walk = static_cast<thread_walk*>(context);
    report_sink* s = walk->sink;
    platform_stack stack{};
    thread_stack_answer answer = thread_stack_answer::answered;
    // The reporting thread walks its own stack; every other thread is asked and given
    // thread_answer_wait_ms to hand its stack over.
    if (tid == walk->current) current_thread_stack(walk, &stack);
    else answer = platform_thread_stack_read(tid, thread_answer_wait_ms, &stack);
    sink_put(s, walk->count == 0 ? "  \"threads\": [\n    {\"tid\":" : ",\n    {\"tid\":");
    walk->count++;
    sink_u64(s, tid);
    sink_put(s, ",\"name\":\"");
    sink_escaped(s, name, 256);
    sink_put(s, "\",\"rip\":");
    sink_u64(s, stack.rip);
    sink_put(s, ",\"rsp\":");
    sink_u64(s, stack.rsp);
    sink_put(s, ",\"rbp\":");
    sink_u64(s, stack.rbp);
    sink_put(s, ",\"frames\":[");
    for (int i = 0; i < stack.count; i++) frame_json(s, stack, i, walk->symbols);
    sink_put(s, "]");
    // frames_note is added only when the answer was something other than answered, and holds that
    // answer's text.
    if (answer != thread_stack_answer::answered) {
        sink_put(s, ",\"frames_note\":\"");
        sink_put(s, thread_stack_answer_text(answer));
        sink_put(s, "\"");
    }
    sink_put(s, "}");
}

void threads_json(report_sink* s, const platform_signal_context* context, bool symbols) {
    thread_walk walk{s, context, symbols, platform_thread_id(), 0};
    const bool listed = platform_threads_each(thread_entry, &walk);
    // There are three endings. If entries were written, the array is closed. If the listing worked
    // but gave no thread, an empty array is written. If the listing failed with nothing written,
    // threads_error is added. threads is the last key, so there is no trailing comma.
    if (walk.count > 0) sink_put(s, "\n  ]\n");
    else if (listed) sink_put(s, "  \"threads\": [\n\n  ]\n");
    else sink_put(s, "  \"threads\": [],\n  \"threads_error\": \"snapshot_failed\"\n");
}

// False for a null a, so a null reason never counts as a crash.
bool same(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

void stderr_line(const char* lead, const char* subject, const char* tail) {
    char line[1400];
    safe_text text = safe_text_over(line, sizeof line);
    safe_text_put(&text, lead);
    safe_text_put(&text, subject);
    safe_text_put(&text, tail);
    platform_stderr_write(line);
}

// Static because crash_report_copy returns it; each copy overwrites the previous path.
char copy_path[256];

// The report's write failed for error; an earlier report, when there was
// one, is still there.
void cannot_write_report(int error, bool earlier_kept) {
    // earlier_kept is true only when a replacement had begun while a report file already existed.
    char tail[200];
    safe_text text = safe_text_over(tail, sizeof tail);
    safe_text_put(&text, ": ");
    safe_text_put(&text, platform_error_text(error));
    if (earlier_kept) safe_text_put(&text, "; the earlier report is kept");
    safe_text_put(&text, "\n");
    stderr_line("[post_mortem] cannot write ", post_mortem_report, tail);
}

}  // namespace

uint32_t interp_share_scaled(uint64_t interp_cycles, uint64_t cpu_cycles) {
    if (cpu_cycles == 0) return 0;
    // A 128-bit product keeps interp_cycles times a million from overflowing, and adding half the
    // divisor rounds to the nearest value, so 1 interpreter cycle out of 3 gives 333333.
    const unsigned __int128 scaled =
        (static_cast<unsigned __int128>(interp_cycles) * 1000000u + cpu_cycles / 2) / cpu_cycles;
    // More interpreter cycles than CPU cycles would give over a million, so the result is capped
    // there.
    return scaled > 1000000u ? 1000000u : uint32_t(scaled);
}

void utc_stamp(int64_t seconds, bool iso, char* out, uint32_t capacity) {
    // Days since 1970 to a civil date (proleptic Gregorian).
    int64_t days = seconds / 86400;
    // Division truncates toward zero, so a negative remainder borrows a day: -1 second gives days
    // -1 and rest 86399, printed as 23:59:59.
    int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        days--;
    }
    // Days are shifted so counting starts on a March 1st, which puts each leap day at the end of
    // its counting year; an era is a 400-year block of 146097 days.
    const int64_t z = days + 719468;
    // Subtracting 146096 when z is negative makes the division round down instead of toward zero.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    // doy counts days from March 1st (0 to 365), and mp is the month index counted from March (0
    // to 11).
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // Indices 10 and 11 are January and February, which belong to the next calendar year; hence
    // the +1.
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    // iso gives YYYY-MM-DDTHH:MM:SSZ for the report; otherwise YYYYMMDD_HHMMSS, which serves as a
    // file name.
    safe_text text = safe_text_over(out, capacity);
    safe_text_u64_padded(&text, uint64_t(year), 4);
    if (iso) safe_text_char(&text, '-');
    safe_text_u64_padded(&text, uint64_t(month), 2);
    if (iso) safe_text_char(&text, '-');
    safe_text_u64_padded(&text, uint64_t(day), 2);
    safe_text_char(&text, iso ? 'T' : '_');
    safe_text_u64_padded(&text, uint64_t(rest / 3600), 2);
    if (iso) safe_text_char(&text, ':');
    safe_text_u64_padded(&text, uint64_t(rest / 60 % 60), 2);
    if (iso) safe_text_char(&text, ':');
    safe_text_u64_padded(&text, uint64_t(rest % 60), 2);
    if (iso) safe_text_char(&text, 'Z');
}

void post_mortem_set_sdl(const crash_sdl_facts& facts) { sdl_facts = facts; }

void post_mortem_clear_stale() { platform_raw_replace_clear_stale(post_mortem_report); }

// Called from crash_handlers_install and, if that has not run, from the first post_mortem.
void post_mortem_gather_facts() {
    platform_system_facts_read(&system_facts);
    platform_modules_refresh();
    facts_read = true;
}

// Writes nothing and returns null; post_mortem calls it only for crashes and ignores the result.
const char* crash_minidump_write(const platform_fault*) { return nullptr; }

const char* crash_report_copy(const char* report_path) {
    const int source = platform_raw_open_read(report_path);
    if (source < 0) return nullptr;
    char stamp[32] = "unknown";
    int64_t now = 0;
    // When the clock cannot be read, the name uses "unknown" in place of the stamp.
    if (platform_utc_seconds(&now)) utc_stamp(now, false, stamp, sizeof stamp);
    // A second copy in the same second takes a counter suffix instead of
    // overwriting the first.
    int target = -1;
    // Tries up to 999 names: crash_report_<stamp>.json, then _2, _3 and so on. It retries only
    // while creation fails because the name exists; any other error stops the search.
    for (int suffix = 1; suffix < 1000 && target < 0; suffix++) {
        safe_text path = safe_text_over(copy_path, sizeof copy_path);
        safe_text_put(&path, "./crash_report_");
        safe_text_put(&path, stamp);
        if (suffix > 1) {
            safe_text_char(&path, '_');
            safe_text_u64(&path, uint64_t(suffix));
        }
        safe_text_put(&path, ".json");
        target = platform_raw_create(copy_path, true);
        if (target < 0 && !platform_error_is_exists(platform_last_error())) break;
    }
    if (target < 0) {
        const int error = platform_last_error();
        platform_raw_close(source);
        // The error is saved before the source is closed and restored afterwards, so the caller
        // sees the create failure and not whatever the close left behind.
        platform_set_last_error(error);
        return nullptr;
    }
    char block[4096];
    long got;
    bool ok = true;
    // A read of 0 ends the copy; a negative read or a failed write ends it as a failure.
    while (ok && (got = platform_raw_read(source, block, sizeof block)) != 0)
        ok = got > 0 && platform_raw_write(target, block, size_t(got));
    // The target is synced and closed even after a failed copy, and a failed close also fails the
    // copy.
    ok = platform_raw_sync_close(target) && ok;
    int error = platform_last_error();
    platform_raw_close(source);
    if (ok) return copy_path;
    // A copy cut short by a full disk is no copy.
    platform_raw_remove(copy_path);
    platform_set_last_error(error);
    return nullptr;
}

void post_mortem(const char* reason, const platform_fault* fault, const platform_signal_context* context) {
    // A report already in progress, or a lock that stays taken through every retry, means this
    // call writes nothing.
    if (!report_lock_try()) return;
    if (!facts_read) post_mortem_gather_facts();
    if (reason == nullptr) reason = "unknown";
    // Only the signal and seh paths count as a crash. They skip the module refresh and symbol
    // lookup, which would ask the loader.
    const bool crashed = same(reason, "seh") || same(reason, "signal");
    if (crashed) crash_minidump_write(fault);
    // Outside a signal handler the loader may be asked again.
    else platform_modules_refresh();

    // The report is written beside the earlier one and renamed over it: a
    // write that fails (a full disk) leaves the earlier report whole.
    platform_raw_replacement replacement;
    if (!platform_raw_replace_begin(post_mortem_report, &replacement)) {
        // No replacement was begun, so nothing is said about an earlier report, and the lock is
        // released before returning.
        cannot_write_report(platform_last_error(), false);
        report_lock.store(0, std::memory_order_release);
        return;
    }
    // The sink is static, so its state is reset before every report.
    sink.fd = replacement.fd;
    sink.failed = false;
    sink.error = 0;
    sink.length = 0;
    report_sink* s = &sink;

    // Sections are written in a fixed order, each ending with a comma; threads comes last without
    // one, so the closing brace can follow.
    sink_put(s, "{\n  \"reason\": \"");
    sink_escaped(s, reason, 128);
    sink_put(s, "\",\n  \"timestamp\": \"");
    int64_t now = 0;
    char stamp[32] = "?";
    if (platform_utc_seconds(&now)) utc_stamp(now, true, stamp, sizeof stamp);
    sink_put(s, stamp);
    sink_put(s, "\",\n");
    crash_report_host_json(s);
    seh_json(s, fault);
    status_and_cpu_json(s);
    wram_json(s);
    recomp_stack_json(s);
    runtime_sections_json(s);
    dispatch_log_json(s);
    diag_disabled_json(s);
    interp_share_json(s);
    fixed_disabled_json(s);
    // Stack frames get symbol names only when the run did not crash.
    threads_json(s, context, !crashed);
    sink_put(s, "}\n");
    sink_flush(s);
    // A crash or a recorded fatal error asks for a copy under its own name, since the next orderly
    // exit rewrites the report at post_mortem_report.
    const bool preserve = crashed || fatal_recorded() != 0;
    // The replacement is committed only when every sink write succeeded; otherwise the earlier
    // report, if any, stays in place.
    if (!platform_raw_replace_end(&replacement, !sink.failed)) {
        // A failed sink write reports its own error; otherwise the error comes from the failed
        // commit.
        cannot_write_report(sink.failed ? sink.error : platform_last_error(), replacement.had_file);
        // A copy of the earlier report would pass for this run's.
        if (preserve)
            platform_stderr_write("[post_mortem] no crash report is preserved: this run's could not be written\n");
    } else if (preserve) {
        const char* copy = crash_report_copy(post_mortem_report);
        if (copy != nullptr)
            stderr_line("[post_mortem] crash report preserved: ", copy, "\n");
        else
            stderr_line("[post_mortem] cannot preserve the crash report: ", platform_error_text(platform_last_error()),
                        "\n");
    }
    // Released on every path that took the lock, as the early return above also does.
    report_lock.store(0, std::memory_order_release);
}
