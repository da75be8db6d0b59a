/*
 * Keeps a fixed 64-entry shadow of nested generated-code and interpreter frames, recording a name,
 * entry S, host-return size and marked/tail flags for each. Pushes and pops must pair. A push past
 * the cap only bumps overflow_depth, and the matching pop only decrements it, so the recorded
 * frames stay intact. The unwind search walks marked callers of the top frame to find the one a
 * guest return's S lands on, counting native levels and skipping tail-entered frames. A tail
 * marker set by recomp_host_return_set is consumed by recomp_host_return_take, which flags the top
 * frame as tail-entered. A push can start a write-log capture that its matching pop ends.
 */
#include "runtime/recomp/recomp_stack.h"

#include <cstdlib>
#include <cstring>

#include "platform/env.h"
#include "platform/crash/signal_safe_text.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/hooks/write_log_hooks.h"
#include "runtime/system/frame_counter.h"

recomp_stack_state recomp_stack;
pending_tail_marker recomp_pending_tail;
const char* recomp_last_func = "(none)";
int32_t wlog_capture_frame = -1;

namespace {

const char* const empty_stack_name = "(none)";

// The prefix is cached on the first call, so later environment changes have no effect. An unset or
// empty variable falls back to the built-in default.
const char* wlog_func_prefix() {
    static const char* prefix = nullptr;
    if (prefix == nullptr) {
        const char* value = platform_getenv("OSTREL_WLOG_FUNC_PREFIX");
        prefix = value != nullptr && value[0] != '\0' ? value : "vram_payload_handler_M";
    }
    return prefix;
}

bool stack_cap_abort() {
    // Evaluated once on the first call. Only the variable's presence counts, so any value enables
    // the abort, even an empty one.
    static const bool on = platform_getenv("OSTREL_STACK_CAP_ABORT") != nullptr;
    return on;
}

// Fills slot i only below the cap. Only one capture runs at a time: it starts when none is active
// and the name begins with the prefix, and remembering i lets pop1 end it when that same frame
// leaves.
void push_frame(const char* name, uint8_t marked) {
    recomp_stack_state& st = recomp_stack;
    if (st.depth < recomp_stack_capacity) {
        const int32_t i = st.depth;
        st.names[i] = name;
        st.depth = i + 1;
        const write_log_hooks* log = machine_write_log;
        if (wlog_capture_frame < 0 && name != nullptr && log != nullptr && log->capture_wanted()) {
            const char* prefix = wlog_func_prefix();
            if (strncmp(name, prefix, strlen(prefix)) == 0) {
                wlog_capture_frame = i;
                log->capture_begin(name);
            }
        }
        const uint8_t hrv = main_cpu_context.host_return_valid;
        // Any other value (0, 1, 4, ...) is stored as 0, so unwind_levels adds nothing to that
        // frame's entry S when matching return S.
        st.hrv[i] = hrv == 2 || hrv == 3 ? hrv : 0;
        st.entry_s[i] = main_cpu_context.S;
        st.marked[i] = marked;
        // Cleared here. recomp_host_return_take sets it afterwards when a tail marker is taken for
        // this frame.
        st.tail[i] = 0;
    } else {
        // At the cap the abort variant prints the recorded stack before dying. Otherwise the
        // refused push is only counted, and pop1 consumes it before touching any recorded frame.
        if (stack_cap_abort()) {
            fprintf(stderr, "\n[recomp-stack-cap] next=%s depth=%d\n", name != nullptr ? name : "(null)", st.depth);
            recomp_stack_print();
            fflush(stderr);
            abort();
        }
        st.overflow_depth++;
    }
    // Set even for a refused push, so at the cap recomp_last_func names a frame the stack does not
    // hold.
    recomp_last_func = name;
}

// Frames that are really on top of the recorded ones make the recorded top
// a caller's: nothing may be said about the frame in flight.
bool top_is_own() { return recomp_stack.overflow_depth == 0 && recomp_stack.depth > 0; }

// Shared search of recomp_trap_ancestor and recomp_frame_by_return_s.
int32_t unwind_levels(uint16_t s, bool by_return_s, int32_t* match_index) {
    const recomp_stack_state& st = recomp_stack;
    *match_index = -1;
    // The top frame is never a candidate, so fewer than two frames cannot match. While overflowed
    // the unrecorded levels cannot be counted.
    if (st.overflow_depth > 0 || st.depth < 2 || st.depth > recomp_stack_capacity) return -1;
    // Searches from the nearest caller outward, so the innermost matching marked frame wins.
    // Unmarked frames never match: raw pushes, and frames unmarked by recomp_host_return_take.
    for (int32_t i = st.depth - 2; i >= 0; i--) {
        if (st.marked[i] == 0) continue;
        // The sum wraps in 16 bits. For example, entry $01F0 with hrv 3 matches a return S of
        // $01F3.
        const uint16_t frame_s = by_return_s ? uint16_t(st.entry_s[i] + st.hrv[i]) : st.entry_s[i];
        if (frame_s != s) continue;
        // One level for frame i + 1, plus one for each higher frame not entered by a tail jump.
        // With depth 6, i = 2 and tail[5] = 1, only j = 4 counts, so the result is 2.
        int32_t levels = 1;
        for (int32_t j = i + 2; j < st.depth; j++)
            if (st.tail[j] == 0) levels++;
        *match_index = i;
        return levels;
    }
    return -1;
}

// OSTREL_TRAP_ANCESTOR: comma-separated name fragments; with
// OSTREL_TRAP_ANCESTOR_FRAMES an optional frame range.
struct trap_ancestor_watch {
    bool read;
    int fragment_count;
    // Up to 16 fragments of at most 63 characters plus the terminator.
    char fragments[16][64];
    // The range stays 0-0 when absent or unparsable, which disables the frame filter.
    int frame_low;
    int frame_high;
};

// Both variables are parsed on the first call and cached through the read flag. Empty pieces from
// adjacent or trailing commas are skipped, longer pieces are cut to 63 bytes, and pieces past 16
// are ignored. For example, "ab,,c" yields "ab" and "c".
const trap_ancestor_watch& trap_watch() {
    static trap_ancestor_watch w{};
    if (w.read) return w;
    w.read = true;
    const char* list = platform_getenv("OSTREL_TRAP_ANCESTOR");
    if (list != nullptr) {
        const char* p = list;
        while (*p != '\0' && w.fragment_count < 16) {
            const char* end = strchr(p, ',');
            size_t len = end != nullptr ? size_t(end - p) : strlen(p);
            if (len > 0) {
                if (len > 63) len = 63;
                memcpy(w.fragments[w.fragment_count], p, len);
                w.fragments[w.fragment_count][len] = '\0';
                w.fragment_count++;
            }
            if (end == nullptr) break;
            p = end + 1;
        }
    }
    const char* frames = platform_getenv("OSTREL_TRAP_ANCESTOR_FRAMES");
    // Unless both numbers parse, the range returns to 0-0, which also undoes a half-written low
    // bound.
    if (frames == nullptr || sscanf(frames, "%d-%d", &w.frame_low, &w.frame_high) != 2) {
        w.frame_low = 0;
        w.frame_high = 0;
    }
    return w;
}

// True when some recorded frame's name contains some fragment and, if a range is set,
// frame_counter lies inside it.
bool trap_watch_matches() {
    const trap_ancestor_watch& w = trap_watch();
    if (w.fragment_count == 0 || recomp_stack.depth == 0) return false;
    // A frame_high of 0 means no range, so a range ending at frame 0 behaves as unfiltered.
    if (w.frame_high != 0 && (int64_t(frame_counter) < w.frame_low || int64_t(frame_counter) > w.frame_high))
        return false;
    for (int32_t i = 0; i < recomp_stack.depth; i++) {
        const char* name = recomp_stack.names[i];
        if (name == nullptr) continue;
        for (int f = 0; f < w.fragment_count; f++)
            if (strstr(name, w.fragments[f]) != nullptr) return true;
    }
    return false;
}

// Lists frames from the innermost outward. MATCH compares entry S only, whether or not the frame
// is marked, and an s of 0 never matches.
void print_trap_ancestor(uint16_t s, int32_t result) {
    const recomp_stack_state& st = recomp_stack;
    fprintf(stderr, "[trap-anc] f%d ret_s=$%04X top=%d -> skip=%d\n", int(frame_counter), s, st.depth, result);
    for (int32_t i = st.depth - 1; i >= 0; i--) {
        fprintf(stderr, "    [%2d] entry_s=$%04X hrv=%u %s%s%s%s\n", i, st.entry_s[i], st.hrv[i],
                st.names[i] != nullptr ? st.names[i] : "?", st.tail[i] != 0 ? " (tail)" : "",
                i == st.depth - 1 ? "   <- innermost" : "", s != 0 && s == st.entry_s[i] ? "   <== MATCH" : "");
    }
    fflush(stderr);
}

}  // namespace

void recomp_stack_push(const char* name) { push_frame(name, 1); }

void recomp_stack_push_raw(const char* name) { push_frame(name, 0); }

void recomp_stack_pop1() {
    recomp_stack_state& st = recomp_stack;
    // Overflow is only counted when depth sits at the cap, so depth - 1 below is a valid index.
    if (st.overflow_depth > 0) {
        // The frame leaving was never recorded; the recorded ones stay.
        st.overflow_depth--;
        recomp_last_func = st.names[st.depth - 1];
        return;
    }
    if (st.depth > 0) {
        // The capture began when its frame took index wlog_capture_frame, so it ends exactly when
        // depth falls back past that index. With no capture (-1) the test would need depth 0,
        // which this branch excludes.
        if (st.depth == wlog_capture_frame + 1) {
            machine_write_log->capture_end();
            wlog_capture_frame = -1;
        }
        st.depth--;
        recomp_last_func = st.depth > 0 ? st.names[st.depth - 1] : empty_stack_name;
        return;
    }
    // Popping an empty stack changes nothing but the name.
    recomp_last_func = empty_stack_name;
}

void recomp_stack_pop0() { recomp_stack_pop1(); }

void recomp_stack_set_top_entry_s(uint16_t s) {
    // Skipped while overflowed or empty, so an entry S is never written into a caller's frame.
    if (top_is_own()) recomp_stack.entry_s[recomp_stack.depth - 1] = s;
}

void recomp_enter_hook(const char*) {}

// Numbers frames from the innermost as [0]. Depth is clamped to the capacity before names is
// indexed.
void recomp_stack_print_buf(safe_text* out) {
    const recomp_stack_state& st = recomp_stack;
    safe_text_put(out, "Recomp call stack (");
    safe_text_i64(out, st.depth);
    safe_text_put(out, " deep):\n");
    if (st.overflow_depth > 0) {
        safe_text_put(out, "  (+");
        safe_text_i64(out, st.overflow_depth);
        safe_text_put(out, " unrecorded frames above the cap)\n");
    }
    const int32_t depth = st.depth < recomp_stack_capacity ? st.depth : recomp_stack_capacity;
    for (int32_t i = depth - 1; i >= 0; i--) {
        safe_text_put(out, "  [");
        safe_text_i64(out, depth - 1 - i);
        safe_text_put(out, "] ");
        safe_text_put(out, st.names[i] != nullptr ? st.names[i] : "(null)");
        safe_text_put(out, "\n");
    }
}

void recomp_stack_print_to(FILE* out) {
    // The text is built in a stack buffer of recomp_stack_print_capacity bytes and written with a
    // single fputs.
    char buffer[recomp_stack_print_capacity];
    safe_text text = safe_text_over(buffer, sizeof buffer);
    recomp_stack_print_buf(&text);
    fputs(text.data, out);
}

void recomp_stack_print() { recomp_stack_print_to(stderr); }

int32_t recomp_trap_ancestor(uint16_t s) {
    int32_t match = -1;
    // The search runs first, so the watch print shows exactly the value returned.
    const int32_t result = unwind_levels(s, false, &match);
    if (trap_watch_matches()) print_trap_ancestor(s, result);
    return result;
}

int32_t recomp_frame_by_return_s(uint16_t s) {
    int32_t match = -1;
    return unwind_levels(s, true, &match);
}

// Overwrites any marker not yet taken, so only the latest one survives.
void recomp_host_return_set(uint16_t s, uint8_t hrv) {
    recomp_pending_tail.s = s;
    recomp_pending_tail.hrv = hrv;
    recomp_pending_tail.pending = 1;
}

int recomp_host_return_take(uint16_t* s, uint8_t* hrv) {
    recomp_stack_state& st = recomp_stack;
    // With s null the top frame is unmarked even when no marker is pending, removing it from later
    // unwind searches.
    if (s == nullptr && top_is_own()) st.marked[st.depth - 1] = 0;
    if (recomp_pending_tail.pending == 0) return 0;
    if (s != nullptr) *s = recomp_pending_tail.s;
    if (hrv != nullptr) *hrv = recomp_pending_tail.hrv;
    recomp_pending_tail.pending = 0;
    // The taken marker flags the top frame as tail-entered, so unwind_levels does not count it as
    // a native level. Both flag writes skip an overflowed or empty stack.
    if (s != nullptr && top_is_own()) st.tail[st.depth - 1] = 1;
    return 1;
}

namespace {

constexpr uint32_t activity_slot_count = 4096;

struct activity_slot {
    uint8_t used;
    uint32_t address;
    // "interp@$" plus six hex digits and the terminator needs 15 bytes; the 24-bit mask guarantees
    // six digits.
    char name[20];
};

activity_slot activity_slots[activity_slot_count];

}  // namespace

// Open addressing with linear probing. The start slot is (-1615 * address) mod 4096, stepping by
// one. For address 1 the start is 4096 - 1615 = 2481. Slots are never freed, so the returned name
// pointer stays valid for the program's lifetime.
const char* interp_activity_name(uint32_t address) {
    address &= 0xFFFFFF;
    for (uint32_t i = 0; i < activity_slot_count; i++) {
        // Unsigned arithmetic: the probe wraps modulo 2^32, a multiple of the
        // table size, so the index stays inside the table.
        activity_slot& slot = activity_slots[(i - 1615u * address) % activity_slot_count];
        if (slot.used == 0) {
            slot.used = 1;
            slot.address = address;
            snprintf(slot.name, sizeof slot.name, "interp@$%06X", address);
            return slot.name;
        }
        // An address already stored is always met before any empty slot on its probe path, because
        // slots are only ever filled.
        if (slot.address == address) return slot.name;
    }
    return "interp@(table full)";
}
