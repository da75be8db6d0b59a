// What a crash report says about the process and the machine, read from the
// kernel's files and calls that need no allocation.
#include "platform/crash/crash_signals.h"

#include <cpuid.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr uint16_t elf_machine_x86_64 = 62;
constexpr uint16_t elf_machine_aarch64 = 183;

// Calls fn for each line of a file, lines cut to the buffer.
template <typename Fn>
bool each_line(const char* path, Fn fn) {
    // Only a file that cannot be opened gives false; a file whose callback stopped early still
    // gives true.
    const int fd = platform_raw_open_read(path);
    if (fd < 0) return false;
    char chunk[4096];
    char line[1280];
    size_t length = 0;
    bool going = true;
    long got;
    while (going && (got = platform_raw_read(fd, chunk, sizeof chunk)) > 0) {
        for (long i = 0; i < got && going; i++) {
            if (chunk[i] == '\n') {
                // The newline ends the line; bytes beyond the 1279 that fit were dropped in the
                // branch below, so a long line is cut, not split into two.
                line[length] = '\0';
                going = fn(line);
                length = 0;
            } else if (length + 1 < sizeof line) {
                line[length++] = chunk[i];
            }
        }
    }
    // A last line with no closing newline still reaches fn, unless fn already asked to stop.
    if (going && length > 0) {
        line[length] = '\0';
        fn(line);
    }
    platform_raw_close(fd);
    return true;
}

}  // namespace

void platform_system_facts_read(platform_system_facts* facts) {
    std::memset(facts, 0, sizeof *facts);
    struct utsname name;
    if (uname(&name) == 0) {
        const char* p = name.release;
        // Reads up to three dotted numbers and stops at the first part not followed by '.':
        // "5.15.0-91-generic" gives 5.15.0, and "6.5" gives 6.5.0 because the memset left the
        // third part at zero.
        for (int part = 0; part < 3; part++) {
            uint32_t value = 0;
            while (*p >= '0' && *p <= '9') value = value * 10 + uint32_t(*p++ - '0');
            facts->version[part] = value;
            if (*p != '.') break;
            p++;
        }
    }
#if defined(__x86_64__)
    facts->arch = elf_machine_x86_64;
    unsigned regs[12] = {};
    unsigned top = 0, unused = 0;
    // Leaf 0x80000000 reports the highest extended leaf; the brand text needs leaves 0x80000002 to
    // 0x80000004, each filling 16 bytes in eax, ebx, ecx, edx order, 48 bytes in all, which fits
    // cpu_brand with its NUL at index 48.
    if (__get_cpuid(0x80000000u, &top, &unused, &unused, &unused) && top >= 0x80000004u) {
        for (unsigned leaf = 0; leaf < 3; leaf++)
            __get_cpuid(0x80000002u + leaf, &regs[leaf * 4], &regs[leaf * 4 + 1], &regs[leaf * 4 + 2],
                        &regs[leaf * 4 + 3]);
        std::memcpy(facts->cpu_brand, regs, 48);
        facts->cpu_brand[48] = '\0';
        // The brand text is padded with blanks at either end.
        char* start = facts->cpu_brand;
        while (*start == ' ') start++;
        // The source and destination overlap, so memmove; the +1 carries the terminator along.
        std::memmove(facts->cpu_brand, start, std::strlen(start) + 1);
        size_t length = std::strlen(facts->cpu_brand);
        while (length > 0 && facts->cpu_brand[length - 1] == ' ') facts->cpu_brand[--length] = '\0';
    }
#elif defined(__aarch64__)
    facts->arch = elf_machine_aarch64;
#endif
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 when it cannot tell, and that is recorded as 0 processors.
    facts->cpus = online > 0 ? uint32_t(online) : 0;
}

bool platform_memory_bytes(uint64_t* total, uint64_t* available) {
    struct sysinfo info;
    // sysinfo counts memory in units of mem_unit bytes; widening to 64 bits before the multiply
    // keeps a large total from overflowing a 32-bit unsigned long.
    if (sysinfo(&info) != 0) return false;
    *total = uint64_t(info.totalram) * info.mem_unit;
    *available = uint64_t(info.freeram) * info.mem_unit;
    return true;
}

bool platform_threads_each(platform_thread_fn fn, void* context) {
    // Raw: the kernel's folder of this process's threads, listed without stdio or allocation.
    const int fd = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    alignas(8) char entries[4096];
    long got;
    // The call returns the bytes filled, 0 at the end of the folder or -1 on failure; both end the
    // loop, and the function still returns true.
    while ((got = syscall(SYS_getdents64, fd, entries, sizeof entries)) > 0) {
        for (long offset = 0; offset < got;) {
            // linux_dirent64: ino (8), off (8), reclen (2), type (1), name.
            uint16_t record_length;
            // The record length sits 16 bytes into each record and the name at 19; memcpy reads it
            // without assuming its alignment.
            std::memcpy(&record_length, entries + offset + 16, sizeof record_length);
            const char* entry_name = entries + offset + 19;
            offset += record_length;
            // Skips "." and ".." and any other entry whose name does not start with a digit.
            if (entry_name[0] < '0' || entry_name[0] > '9') continue;
            uint32_t tid = 0;
            for (const char* p = entry_name; *p >= '0' && *p <= '9'; p++) tid = tid * 10 + uint32_t(*p - '0');
            char comm_path[64] = "/proc/self/task/";
            // At most 20 name bytes are appended: 16 + 20 + 5 for "/comm" + NUL is 42, within the
            // 64-byte buffer.
            std::strncat(comm_path, entry_name, 20);
            std::strcat(comm_path, "/comm");
            char thread_name[64] = "";
            // The callback takes the first line and returns false to stop; a thread that ended
            // before its comm file was read is still reported, with an empty name.
            each_line(comm_path, [&](const char* line) {
                size_t length = 0;
                while (line[length] != '\0' && length + 1 < sizeof thread_name) {
                    thread_name[length] = line[length];
                    length++;
                }
                thread_name[length] = '\0';
                return false;
            });
            fn(context, tid, thread_name);
        }
    }
    close(fd);
    return true;
}
