// The module table: read from the dynamic loader's list into one of two
// tables, then published, so a handler never sees a half-written table.
#include "platform/crash/stacks/module_table.h"

#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

constexpr uint32_t gnu_build_id_note = 3;  // NT_GNU_BUILD_ID

// loads and unloads hold the loader's dlpi_adds and dlpi_subs from when the table was filled;
// equal counters on the next refresh mean nothing changed.
struct module_table {
    int count;
    unsigned long long loads, unloads;  // the loader's counters when read
    platform_module modules[platform_module_limit];
};

// The published table is the one readers see (index -1 before the first read); a refresh fills the
// other one and publishes it with a release store, so a reader's acquire load finds it complete.
module_table tables[2];
std::atomic<int> published{-1};
// Taken with try_to_lock, so a refresh that finds another under way returns without waiting.
std::mutex refresh_lock;

void copy_cut(char* out, size_t capacity, const char* text) {
    // The capacity must be at least 1; text longer than capacity - 1 is cut.
    std::strncpy(out, text, capacity - 1);
    out[capacity - 1] = '\0';
}

// alignment must be a power of two: align_up(5, 4) is 8, align_up(8, 4) stays 8.
uint32_t align_up(uint32_t value, uint32_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

void build_id_of(const dl_phdr_info* info, char* out, size_t capacity) {
    out[0] = '\0';
    for (int i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE) continue;
        // Note segments aligned to 8 pad names and descriptors to 8 bytes; every other alignment
        // is read as 4.
        const uint32_t alignment = segment.p_align == 8 ? 8 : 4;
        const uint8_t* note = reinterpret_cast<const uint8_t*>(info->dlpi_addr + segment.p_vaddr);
        const uint8_t* end = note + segment.p_memsz;
        // Each note starts with a 12-byte header: name size, descriptor size and type, copied out
        // with memcpy.
        while (note + 12 <= end) {
            uint32_t name_size, desc_size, type;
            std::memcpy(&name_size, note, 4);
            std::memcpy(&desc_size, note + 4, 4);
            std::memcpy(&type, note + 8, 4);
            const uint8_t* name = note + 12;
            const uint8_t* desc = name + align_up(name_size, alignment);
            // A note running past the segment's end ends the search in this segment.
            if (desc + desc_size > end) break;
            // The owner name is "GNU" with its NUL, 4 bytes.
            if (type == gnu_build_id_note && name_size == 4 && std::memcmp(name, "GNU", 4) == 0) {
                static const char digits[] = "0123456789abcdef";
                size_t length = 0;
                // Two hex digits per byte, stopping while three bytes remain for a digit pair and
                // the NUL: a 20-byte id gives 40 characters, and 129 bytes hold an id of up to 64.
                for (uint32_t b = 0; b < desc_size && length + 2 < capacity; b++) {
                    out[length++] = digits[desc[b] >> 4];
                    out[length++] = digits[desc[b] & 15];
                }
                out[length] = '\0';
                return;
            }
            note = desc + align_up(desc_size, alignment);
        }
    }
}

struct reading {
    module_table* table;
    bool unchanged;
    int seen;
};

int read_module(dl_phdr_info* info, size_t, void* argument) {
    reading* r = static_cast<reading*>(argument);
    module_table* table = r->table;
    // Only the loader's first entry is checked; if its counters match the published table,
    // returning 1 stops dl_iterate_phdr and refresh publishes nothing.
    if (r->seen++ == 0) {
        const int current = published.load(std::memory_order_acquire);
        if (current >= 0 && tables[current].loads == info->dlpi_adds && tables[current].unloads == info->dlpi_subs) {
            r->unchanged = true;
            return 1;
        }
        table->loads = info->dlpi_adds;
        table->unloads = info->dlpi_subs;
    }
    // Once the table is full the rest are skipped, but 0 keeps the iteration going, so this check
    // repeats for each further module.
    if (table->count >= platform_module_limit) return 0;
    uint64_t low = UINT64_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        if (segment.p_vaddr < low) low = segment.p_vaddr;
        if (segment.p_vaddr + segment.p_memsz > high) high = segment.p_vaddr + segment.p_memsz;
    }
    // A module with no loadable segment ending above 0 is left out.
    if (high == 0) return 0;
    platform_module& m = table->modules[table->count];
    const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
    m.bias = info->dlpi_addr;
    // The base is rounded down to its page, and the size measured from there: bias 0x7f0000000000,
    // low 0x1234 and 4096-byte pages give base 0x7f0000001000.
    m.base = (info->dlpi_addr + low) & ~(page - 1);
    m.size = info->dlpi_addr + high - m.base;
    const char* name = info->dlpi_name;
    if (name == nullptr || name[0] == '\0') {
        // The executable itself has no name in the loader's list.
        const ssize_t length = readlink("/proc/self/exe", m.path, sizeof m.path - 1);
        // readlink writes no terminator and gives -1 on failure, which leaves the path empty.
        m.path[length > 0 ? length : 0] = '\0';
    } else {
        copy_cut(m.path, sizeof m.path, name);
    }
    build_id_of(info, m.build_id, sizeof m.build_id);
    table->count++;
    return 0;
}

const module_table* current_table() {
    const int current = published.load(std::memory_order_acquire);
    return current >= 0 ? &tables[current] : nullptr;
}

}  // namespace

void platform_modules_refresh() {
    std::unique_lock<std::mutex> lock(refresh_lock, std::try_to_lock);
    if (!lock.owns_lock()) return;
    const int current = published.load(std::memory_order_acquire);
    // The table not published is filled; on the first call (current -1) that is table 0.
    const int next = current == 0 ? 1 : 0;
    tables[next].count = 0;
    reading r{&tables[next], false, 0};
    dl_iterate_phdr(read_module, &r);
    // When nothing changed, the half-prepared table (count reset to 0) stays unpublished and
    // readers keep the old one.
    if (!r.unchanged) published.store(next, std::memory_order_release);
}

int platform_module_count() {
    const module_table* table = current_table();
    return table != nullptr ? table->count : 0;
}

const platform_module* platform_module_at(int index) {
    const module_table* table = current_table();
    return table != nullptr && index >= 0 && index < table->count ? &table->modules[index] : nullptr;
}

const platform_module* platform_module_holding(uint64_t address) {
    const module_table* table = current_table();
    for (int i = 0; table != nullptr && i < table->count; i++) {
        const platform_module& m = table->modules[i];
        // Comparing address - base with size avoids the overflow that base + size could reach.
        if (address >= m.base && address - m.base < m.size) return &m;
    }
    return nullptr;
}

const char* platform_module_file_name(const platform_module* module) {
    const char* name = module->path;
    // The part after the last '/': a path with no '/' is returned whole, and one ending in '/'
    // gives an empty name.
    for (const char* p = module->path; *p != '\0'; p++)
        if (*p == '/') name = p + 1;
    return name;
}
