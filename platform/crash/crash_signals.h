// The last-chance handlers' hold on the operating system: the abort signal,
// the fault signals (segmentation, bus error, illegal instruction,
// arithmetic), run on an alternate stack so that a stack overflow still
// reaches them, plus the handful of facts a crash report reads about the
// process. Everything here that a handler calls is async-signal-safe.
#pragma once
#include <cstddef>
#include <cstdint>

struct platform_signal_context;

// What a fault signal says about itself.
struct platform_fault {
    uint32_t signal;      // the signal number
    uint64_t address;     // the faulting instruction
    int has_access;       // 1 for segmentation and bus faults
    const char* access;   // "read", "write" or "execute" (page-fault error bits)
    uint64_t fault_addr;  // the address that was accessed
    const platform_signal_context* context;  // the registers at the fault, where the stack walk starts
};

// The context is the aborting thread's registers, where its stack walk starts.
using platform_abort_handler = void (*)(int signal, const platform_signal_context* context);
// Called for a fault; afterwards the default action is restored and the
// signal raised again, so the parent sees the real signal.
using platform_fault_handler = int (*)(const platform_fault* fault);

// Installs both on the calling thread's alternate stack and readies the
// stack unwinder for them. Any fault or abort inside a handler ends the
// process at once (default actions are restored on entry). Returns false
// when a call was refused.
bool platform_crash_handlers_install(platform_abort_handler on_abort, platform_fault_handler on_fault);

// Ends the process now, without exit handlers.
[[noreturn]] void platform_exit_now(int code);
// A write to address 0 that nothing but the fault handler catches.
void platform_raise_access_fault();

// The symbol name of a code address from the dynamic symbol tables; false
// when unknown. Not for signal handlers.
bool platform_symbol_name(uint64_t pc, char* out, size_t capacity);

// Files without stdio: -1 on failure, with platform_last_error() telling why.
// Only a regular file is opened (links followed), never waiting on a FIFO:
// a folder gives EISDIR, a FIFO or a device EINVAL (or ENXIO for a FIFO
// nobody reads), and is left as it is.
int platform_raw_create(const char* path, bool exclusive);
int platform_raw_open_read(const char* path);
long platform_raw_read(int fd, void* data, size_t size);
bool platform_raw_write(int fd, const void* data, size_t size);
void platform_raw_close(int fd);
void platform_raw_remove(const char* path);

// A file replaced from a signal handler: the bytes go to a new file beside
// the target ("<target>.<process id>.tmp"), which a rename then moves over
// it, so a write that fails (a full disk) keeps the old file whole. A link
// at the path is followed and stays a link; anything but a regular file (or
// nothing) at its end is refused and left as it is.
struct platform_raw_replacement {
    int fd;          // the new file; -1 when none is open
    bool had_file;   // a regular file stood at the target
    char target[1024];
    char temp[1100];
};
// Creates the new file; false with platform_last_error() telling why.
bool platform_raw_replace_begin(const char* path, platform_raw_replacement* replacement);
// With written set, flushes the new file to the disk, renames it over the
// target and syncs the target's folder. Otherwise, and whenever that fails,
// the new file is removed and the target stays as it was. True when the new file took the target's
// place; false with platform_last_error() telling why.
bool platform_raw_replace_end(platform_raw_replacement* replacement, bool written);
// Not for a signal handler: removes the new files of replacements of path
// that were killed before their rename, once older than a minute (a younger
// one may be another running process's write). Only regular files named
// "<target>.<digits>.tmp" go; links are followed as the replacement does.
void platform_raw_replace_clear_stale(const char* path);
// Flushes a file to the disk and closes it; false when either fails (a
// write the disk refused only now).
bool platform_raw_sync_close(int fd);
int platform_last_error();
void platform_set_last_error(int error);
bool platform_error_is_exists(int error);
// The system's text for an error number (a fixed text, safe in a handler).
const char* platform_error_text(int error);
void platform_stderr_write(const char* text);

// Seconds since 1970 (UTC); false when the clock cannot be read.
bool platform_utc_seconds(int64_t* seconds);
uint32_t platform_thread_id();

// Facts that do not change while the process runs; read once, outside handlers.
struct platform_system_facts {
    uint32_t version[3];  // kernel release major.minor.patch, 0.0.0 when unknown
    uint16_t arch;        // ELF machine code of the native system
    uint32_t cpus;        // logical processors online
    char cpu_brand[49];   // empty when the processor reports none
};
void platform_system_facts_read(platform_system_facts* facts);
// Physical memory in bytes; false when it cannot be read.
bool platform_memory_bytes(uint64_t* total, uint64_t* available);

// Each thread of the process: id and name. False when the list cannot be read.
using platform_thread_fn = void (*)(void* context, uint32_t tid, const char* name);
bool platform_threads_each(platform_thread_fn fn, void* context);
