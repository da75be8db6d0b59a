// The per-instruction watchdog of generated code: DRAM-refresh accounting and
// the 5-second limit that abandons a runaway frame.
#include <csetjmp>
#include <cstdio>

#include "platform/clock.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/hooks/write_log_hooks.h"
#include "runtime/system/frame_counter.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/recomp/recomp_stack.h"
#include "runtime/system/snes_system.h"

jmp_buf watchdog_jmpbuf;
uint8_t watchdog_armed = 0;
uint8_t watchdog_fired = 0;
int32_t watchdog_countdown = watchdog_checks_per_test;

namespace {

constexpr double frame_limit_seconds = 5.0;

uint32_t watchdog_start_ms = 0;
// Wall-clock tests made this frame. The report is printed at a test, so the
// checks counted are whole tests.
uint64_t watchdog_tests = 0;

[[noreturn]] void watchdog_fire(double elapsed) {
    const int game_mode = main_cpu_context.wram != nullptr ? main_cpu_context.wram[0x0100] : 0;
    fprintf(stderr,
            "\n=== WATCHDOG: Frame %d exceeded %.1fs ===\nGame mode: %d | WatchdogCheck calls: %llu\n"
            "Call stack (most recent first):\n",
            int(frame_counter), elapsed, game_mode, (unsigned long long)(watchdog_tests * watchdog_checks_per_test));
    const recomp_stack_state& st = recomp_stack;
    for (int32_t i = st.depth - 1; i >= 0; i--)
        fprintf(stderr, "  [%d] %s\n", st.depth - 1 - i, st.names[i] != nullptr ? st.names[i] : "(null)");
    if (st.depth == 0) fprintf(stderr, "  (empty — last was %s)\n", recomp_last_func);
    fprintf(stderr, "\n");
    stack_balance_auditor_line();
    fflush(stderr);
    watchdog_armed = 0;
    watchdog_fired = 1;
    // Every native level between here and the jump buffer is abandoned: the
    // bridge must not believe its activations are still running.
    interp_bridge_reset_activation();
    longjmp(watchdog_jmpbuf, 1);
}

}  // namespace

void recomp_watchdog_reset() {
    watchdog_start_ms = platform_tick_ms();
    watchdog_fired = 0;
    watchdog_countdown = watchdog_checks_per_test;
    watchdog_tests = 0;
    if (wlog_capture_frame >= 0) {
        // The frame that began the capture is being emptied with the rest.
        machine_write_log->capture_end();
        wlog_capture_frame = -1;
    }
    recomp_stack.depth = 0;
    recomp_stack.overflow_depth = 0;
    recomp_last_func = "(none)";
    recomp_pending_tail = pending_tail_marker{};
    host_nesting_counter = 0;
    watchdog_armed = 1;
}

void recomp_watchdog_test() {
    watchdog_countdown = watchdog_checks_per_test;
    watchdog_tests++;
    const double elapsed = double(uint32_t(platform_tick_ms() - watchdog_start_ms)) / 1000.0;
    if (elapsed > frame_limit_seconds) watchdog_fire(elapsed);
}
