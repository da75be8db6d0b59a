// The two write logs. Settings are read once, on first use; an unopenable
// output leaves its log off. A log that cannot be opened or written is said
// on standard error, once.
#include "diagnostics/dumps/write_log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/env.h"
#include "platform/files/stream_failure.h"
#include "platform/files/write_told.h"
#include "runtime/bus/bus.h"
#include "runtime/cart/cart.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/hooks/write_log_hooks.h"
#include "runtime/system/frame_counter.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/recomp/recomp_stack.h"
#include "runtime/system/snes_system.h"

// Stays -1 until the settings are first read; the work-RAM hook and the machine's init hook read
// them only while it is -1, and wlog_reset sets it back.
int32_t wlog_addr_state = -1;
uint8_t wlog_func_capturing = 0;

namespace {

// low and high bound the 16-bit address in any bank, cap limits the lines printed, and halt_index
// is a work-RAM index, -1 when no halt rule is set.
struct address_log {
    FILE* out = nullptr;
    char path[512] = "";
    bool write_failure_told = false;
    uint16_t low = 0;
    uint16_t high = 0;
    int32_t cap = 2000000;
    int32_t lines = 0;  // every write in range, logged or not
    bool with_state = false;
    int32_t halt_index = -1;
    uint8_t halt_minimum = 0;
};

// One file serves every capture; a to pb hold the registers taken at wlog_func_begin for the
// call's header, and completed counts only captures that logged a write.
struct function_log {
    int32_t state = -1;
    FILE* out = nullptr;
    std::string path;
    bool write_failure_told = false;
    int32_t max_captures = 3;
    int32_t completed = 0;
    bool armed = false;
    bool header_written = false;
    uint16_t a = 0, x = 0, y = 0;
    uint8_t m = 0, xf = 0, db = 0, pb = 0;
    char name[80] = "";
};

address_log addr;
function_log func;
// Set to interp_recent before main by the initializer below; halt_check asks it for 512 steps.
wlog_halt_hook_fn halt_hook = nullptr;

// Installed before main, so a halt in any run prints the interpreter's steps.
const bool halt_hook_installed = (interp_recent_hook_install(), true);

const char* last_func() { return recomp_last_func != nullptr ? recomp_last_func : "?"; }

// A byte of bank 0 read without touching the machine: work RAM and
// cartridge ROM directly, anything else (I/O registers) as 0, since a read
// through the bus would move PPU addresses, latches and APU ports.
uint8_t peek0(uint16_t address) {
    const int32_t index = snes_wram_index(0, address);
    if (index >= 0) return wram[index];
    snes_cart* cart = snes_sys != nullptr ? snes_sys->cart : nullptr;
    const uint8_t* rom = cart != nullptr ? cart_map_ptr(cart, 0, address) : nullptr;
    return rom != nullptr ? *rom : 0;
}

// Little-endian; address + 1 wraps within the bank, so $FFFF pairs with $0000.
uint16_t peek0_word(uint16_t address) { return uint16_t(peek0(address) | peek0(uint16_t(address + 1)) << 8); }

// Appends CPU registers and direct-page bytes, read with peek0 so logging moves no machine state.
// at() wraps at 16 bits: D=$FFE0 with offset $34 reads $0014. p34 prints the byte at D+$36 and
// then the word at D+$34, so bytes 12 34 56 at D+$34..$36 show as 563412.
void write_state(FILE* f) {
    const snes_cpu_context& c = main_cpu_context;
    const uint16_t d = c.D;
    auto at = [d](unsigned offset) { return uint16_t(d + offset); };
    std::fprintf(f,
                 " A=%04X X=%04X Y=%04X S=%04X D=%04X DB=%02X M=%u Xf=%u IPC=%06X p34=%02X%04X p38=%04X p3C=%04X "
                 "p3E=%04X p42=%02X p46=%02X p4A=%02X p4E=%02X p52=%02X p53=%02X p54=%04X p56=%02X p57=%02X",
                 c.A, c.X, c.Y, c.S, c.D, c.DB, unsigned(c.flag_m & 1), unsigned(c.flag_x & 1),
                 interp_current_pc & 0xFFFFFF, peek0(at(0x36)), peek0_word(at(0x34)), peek0_word(at(0x38)),
                 peek0_word(at(0x3C)), peek0_word(at(0x3E)), peek0(at(0x42)), peek0(at(0x46)), peek0(at(0x4A)),
                 peek0(at(0x4E)), peek0(at(0x52)), peek0(at(0x53)), peek0_word(at(0x54)), peek0(at(0x56)),
                 peek0(at(0x57)));
}

// A word write covers index and index + 1, so with halt_index $1F00 and minimum $80, a word write
// of $9012 at index $1EFF tests its high byte $90 and halts with exit code 42.
void halt_check(uint8_t bank, uint16_t address, uint16_t value, int width) {
    const int32_t index = snes_wram_index(bank, address);
    if (index < 0) return;
    uint8_t watched;
    if (index == addr.halt_index) watched = uint8_t(value);
    else if (width == 2 && index + 1 == addr.halt_index) watched = uint8_t(value >> 8);
    else return;
    if (watched < addr.halt_minimum) return;
    std::fprintf(stderr,
                 "[wlog_addr] HALT: write of %02X to g_ram[%04lX] at frame=%d func=%s IPC=%06X -- exiting for "
                 "post-mortem\n",
                 watched, long(addr.halt_index), int(frame_counter), last_func(), interp_current_pc & 0xFFFFFF);
    if (halt_hook != nullptr) halt_hook(512, stderr);
    // Flushes every output stream so the message, the interpreter steps and both logs reach their
    // files before exit.
    std::fflush(nullptr);
    // The exit handlers run, so the post-mortem report says "atexit".
    std::exit(42);
}

// Every CPU-bus write while a log records.
void bus_write(uint8_t bank, uint16_t address, uint16_t value, int width) {
    if (wlog_func_capturing) wlog_func_write(bank, address, value, width);
    if (wlog_addr_state == 1) wlog_addr(bank, address, value, width, nullptr);
}

// The machine's bus calls in only while a log records.
void watch_refresh() { cpu_bus_write_log_hook = wlog_func_capturing || wlog_addr_state == 1 ? bus_write : nullptr; }

// The state becomes 0 first, so a bad value or an unopenable file leaves the log off with no
// retry. The format is hex low:high:path, the path up to 511 characters: 2000:20FF:w.log logs
// writes to $2000-$20FF of any bank into w.log. Cap, state and halt settings are read even when
// the log stays off.
void read_address_log_settings() {
    wlog_addr_state = 0;
    const char* setting = platform_getenv("OSTREL_WLOG_ADDR");
    if (setting == nullptr || setting[0] == '\0') return;
    unsigned low = 0, high = 0;
    if (std::sscanf(setting, "%x:%x:%511[^\n]", &low, &high, addr.path) == 3) {
        addr.low = uint16_t(low);
        addr.high = uint16_t(high);
        // Raw: a developer's write log (an environment switch), written line by line; a replace writes whole files.
        addr.out = std::fopen(addr.path, "w");
        if (addr.out != nullptr) {
            // Unbuffered, so no line is lost when halt_check exits the program.
            std::setvbuf(addr.out, nullptr, _IONBF, 0);
            wlog_addr_state = 1;
        } else {
            platform_tell_not_written(addr.path, std::strerror(errno));
        }
    }
    const char* cap = platform_getenv("OSTREL_WLOG_ADDR_CAP");
    if (cap != nullptr && cap[0] != '\0') addr.cap = int32_t(std::strtol(cap, nullptr, 0));
    addr.with_state = platform_getenv("OSTREL_WLOG_STATE") != nullptr;
    const char* halt = platform_getenv("OSTREL_WLOG_ADDR_HALT");
    unsigned halt_index = 0, halt_minimum = 0;
    // Both hex fields, index:minimum, are needed; with only one there is no halt rule.
    if (halt != nullptr && halt[0] != '\0' && std::sscanf(halt, "%x:%x", &halt_index, &halt_minimum) == 2) {
        addr.halt_index = int32_t(halt_index);
        addr.halt_minimum = uint8_t(halt_minimum);
    }
}

void address_log_init_once() {
    if (wlog_addr_state < 0) wlog_addr_init();
}

const write_log_hooks machine_hooks = {
    .address_log_init = address_log_init_once,
    .wram_write = wlog_wram_write_hook,
    .capture_wanted = wlog_func_wanted,
    .capture_begin = wlog_func_begin,
    .capture_end = wlog_func_end,
};

}  // namespace

void write_log_install_machine_hooks() { machine_write_log = &machine_hooks; }

void interp_recent_hook_install() { halt_hook = interp_recent; }

void wlog_addr_init() {
    read_address_log_settings();
    watch_refresh();
}

void wlog_addr(uint8_t bank, uint16_t address, uint16_t value, int width, const char* tag) {
    if (wlog_addr_state != 1 || address < addr.low || address > addr.high) return;
    // Every in-range write is counted, but only the first cap are printed: with cap 3 the fourth
    // write returns here, and cap 0 prints none.
    const int32_t before = addr.lines++;
    if (before >= addr.cap) return;
    // %0*X pads to width * 2 digits, so a word write of $3 prints 0003.
    const unsigned shown = width == 1 ? unsigned(value & 0xFF) : unsigned(value);
    std::fprintf(addr.out, "f%-6d %02X:%04X=%0*X w%d %s%s%s", int(frame_counter), bank, address, width * 2, shown,
                 width, last_func(), tag != nullptr ? " via=" : "", tag != nullptr ? tag : "");
    if (addr.with_state) write_state(addr.out);
    // The stream is unbuffered: the line end's own write fails with its reason.
    errno = 0;
    // errno was cleared just before, so the value taken on failure belongs to this fputs.
    const bool ended = std::fputs("\n", addr.out) != EOF;
    const int error = ended ? 0 : errno;
    // ferror also catches a failed fprintf above, whose errno is gone; that failure is told with
    // the reason for error 0. Only the first failure is told.
    if (!ended || std::ferror(addr.out))
        platform_tell_not_written_once(&addr.write_failure_told, addr.path, platform_stream_failure_reason(error));
    // Reached only by writes that passed the range and cap checks, so the watched byte must lie in
    // the logged range.
    if (addr.halt_index >= 0) halt_check(bank, address, value, width);
}

// Index $1A000 is logged as $7F:A000, so the configured range matches the same offset in both
// banks.
void wlog_wram_write_hook(uint32_t wram_index, uint8_t value, const char* tag) {
    if (wlog_addr_state < 0) wlog_addr_init();
    if (wlog_addr_state != 1) return;
    const uint8_t bank = wram_index < 0x10000 ? 0x7E : 0x7F;
    wlog_addr(bank, uint16_t(wram_index), value, 1, tag);
}

// The state becomes 0 even without the variable, so the settings are read once; the limit is read
// in decimal whether or not the file opened.
void wlog_func_init() {
    if (func.state >= 0) return;
    func.state = 0;
    const char* path = platform_getenv("OSTREL_WLOG");
    if (path != nullptr && path[0] != '\0') {
        func.path = path;
        // Raw: a developer's write log, named by an environment switch.
        func.out = std::fopen(path, "w");
        if (func.out != nullptr) func.state = 1;
        else platform_tell_not_written(path, std::strerror(errno));
    }
    const char* max = platform_getenv("OSTREL_WLOG_MAXCALLS");
    if (max != nullptr && max[0] != '\0') func.max_captures = int32_t(std::strtol(max, nullptr, 10));
}

bool wlog_func_wanted() {
    wlog_func_init();
    return func.state == 1 && func.completed < func.max_captures;
}

// Past the limit it turns capturing off instead of arming; with no open file it does nothing.
void wlog_func_begin(const char* name) {
    wlog_func_init();
    if (func.out == nullptr) return;
    if (func.completed >= func.max_captures) {
        wlog_func_capturing = 0;
        watch_refresh();
        return;
    }
    const snes_cpu_context& c = main_cpu_context;
    func.a = c.A;
    func.x = c.X;
    func.y = c.Y;
    func.m = c.flag_m & 1;
    func.xf = c.flag_x & 1;
    func.db = c.DB;
    func.pb = c.PB;
    std::snprintf(func.name, sizeof func.name, "%s", name != nullptr ? name : "?");
    func.armed = true;
    // The header waits for the first write, so a call that writes nothing leaves no trace.
    func.header_written = false;
    wlog_func_capturing = 1;
    watch_refresh();
}

void wlog_func_write(uint8_t bank, uint16_t address, uint16_t value, int width) {
    if (!wlog_func_capturing || func.out == nullptr) return;
    if (!func.header_written) {
        std::fprintf(func.out, "# CALL %d %s A=%04X X=%04X Y=%04X M=%d Xf=%d DB=%02X PB=%02X\n", func.completed,
                     func.name, func.a, func.x, func.y, func.m, func.xf, func.db, func.pb);
        func.header_written = true;
    }
    const unsigned shown = width == 1 ? unsigned(value & 0xFF) : unsigned(value);
    std::fprintf(func.out, "%02X:%04X=%0*X w%d\n", bank, address, width * 2, shown, width);
}

// Disarms in every case, but only a capture that printed its header gets an EXIT line and uses up
// one of max_captures.
void wlog_func_end() {
    if (!func.armed) return;
    func.armed = false;
    wlog_func_capturing = 0;
    watch_refresh();
    if (!func.header_written) return;
    const snes_cpu_context& c = main_cpu_context;
    std::fprintf(func.out, "# EXIT %d A=%04X X=%04X Y=%04X M=%d Xf=%d DB=%02X\n", func.completed, c.A, c.X, c.Y,
                 c.flag_m & 1, c.flag_x & 1, c.DB);
    func.completed += 1;
    // Flushed after each capture; a non-empty text is the failure reason, told only once.
    const std::string failure = platform_stream_flush_failure(func.out);
    if (!failure.empty()) platform_tell_not_written_once(&func.write_failure_told, func.path, failure);
}

// The state -1 makes the next use read the settings again; watch_refresh then removes the bus
// hook.
void wlog_reset() {
    if (addr.out != nullptr) std::fclose(addr.out);
    if (func.out != nullptr) std::fclose(func.out);
    addr = address_log{};
    func = function_log{};
    wlog_addr_state = -1;
    wlog_func_capturing = 0;
    watch_refresh();
}
