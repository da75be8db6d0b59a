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
int platform_last_error();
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
