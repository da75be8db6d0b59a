// Test scripts: parsing the file into entries and running one frame of them.
#include "host/app/test_script.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "diagnostics/dumps/state_dump.h"
#include "host/input/host_commands.h"
#include "host/config/host_config.h"
#include "host/app/main_loop.h"
#include "host/video/present.h"
#include "persist/states/state_slot.h"
#include "platform/env.h"
#include "platform/files/regular_file.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/snes_system.h"

// The single runner that script_parse_text fills and script_step advances. script_clear resets it
// to a value-initialised state.
script_runner script;

namespace {

// A poke made lasting by a forcepoke entry. Its bytes are rewritten into work RAM at the start of
// every script_step until script_clear empties the list.
struct forcepoke_item {
    uint32_t address;
    std::vector<uint8_t> data;
};
std::vector<forcepoke_item> forcepokes;

int program_state_io(int save, int slot) { return state_slot_io(save, slot); }
void program_renderer_toggle() { host_command(script_renderer_toggle_command, 1); }
int program_renderer_is_new() { return g_config.new_renderer; }
uint32_t program_frame_number() { return frame_counter; }
// The dump directory comes from OSTREL_DUMP_DIR, or an empty directory string when it is unset.
// The pitch is four bytes per pixel over raster_width in widescreen and over 256 otherwise (1024
// bytes). Returns 1 only when state_dump returns 0.
int program_dump(const char* name) {
    const char* directory = platform_getenv("OSTREL_DUMP_DIR");
    const int pitch = (ws_active ? raster_width : 256) * 4;
    const int result = state_dump(directory != nullptr ? directory : "", name, host_frame_buffer, pitch, ws_margin,
                                  raster_height, frame_counter);
    return result == 0 ? 1 : 0;
}

// Listed in the field order of script_hooks. script_set_hooks(nullptr) restores this table.
const script_hooks program_hooks = {console_reset,           program_state_io,  after_load_resync,
                                    program_renderer_toggle, program_renderer_is_new, program_dump,
                                    program_frame_number};
const script_hooks* hooks = &program_hooks;

// Maps one hex digit of either case to 0..15, and anything else to -1.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Skips an optional 0x or 0X prefix, then an optional $, then reads one to eight hex digits:
// "$7e10" gives 0x7E10. A ninth digit, a non-hex character, or no digit after the prefix makes it
// return false.
bool parse_hex_number(const char* text, uint32_t* out) {
    if (text == nullptr || text[0] == '\0') return false;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    if (text[0] == '$') text += 1;
    uint32_t value = 0;
    int digits = 0;
    for (; *text != '\0'; text++, digits++) {
        const int d = hex_digit(*text);
        if (d < 0 || digits >= 8) return false;
        value = value << 4 | uint32_t(d);
    }
    *out = value;
    return digits > 0;
}

// An even number of hex digits, at least one byte.
bool parse_hex_bytes(const char* text, std::vector<uint8_t>* out) {
    // For example, "A0ff" gives the bytes 0xA0 and 0xFF. Text longer than 255 characters is
    // refused, so one entry pokes at most 127 bytes.
    const size_t length = std::strlen(text);
    if (length == 0 || length % 2 != 0 || length > 255) return false;
    out->clear();
    for (size_t i = 0; i < length; i += 2) {
        const int hi = hex_digit(text[i]);
        const int lo = hex_digit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(uint8_t(hi << 4 | lo));
    }
    return true;
}

// Gives the accumulated wait frames to the new entry and resets them. Consecutive waits therefore
// add up and delay only the next entry; waits after the last entry are never used.
void add_entry(script_entry entry) {
    entry.delay = script.pending_delay;
    script.pending_delay = 0;
    script.entries.push_back(std::move(entry));
}

void fail_and_quit() {
    // failed is what script_timed_out reports, and quit stops script_step's loop.
    script.failed = 1;
    script.quit = 1;
}

// Turns one line into at most one entry. Text after # is dropped, and up to five
// whitespace-separated fields of at most 63 characters are read.
void parse_line(char* line) {
    if (char* comment = std::strchr(line, '#')) *comment = '\0';
    char command[64] = "";
    char first[64] = "";
    char second[64] = "";
    char third[64] = "";
    char fourth[64] = "";
    const int fields = std::sscanf(line, "%63s %63s %63s %63s %63s", command, first, second, third, fourth);
    // A blank or comment-only line adds nothing.
    if (fields < 1) return;
    // Empty or non-numeric text gives the fallback. strtol reads a leading decimal number, so
    // "12x" gives 12.
    const auto number_or = [](const char* text, int fallback) {
        if (text[0] == '\0') return fallback;
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        return end != text ? int(value) : fallback;
    };
    script_entry e{};
    e.count = 1;
    const std::string name = command;
    if (name == "wait") {
        const int frames = number_or(first, 0);
        // wait creates no entry of its own, and a missing, zero or negative count adds no delay.
        if (frames > 0) script.pending_delay += uint32_t(frames);
    } else if (name == "press") {
        e.kind = script_buttons(first) & script_button_mask;
        e.count = number_or(second, 1);
        // Bits 0-11 are player 1's buttons and bits 12-23 player 2's, so players records which
        // pads the script drives.
        if (e.kind & 0x000FFF) script.players |= 1;
        if (e.kind & 0xFFF000) script.players |= 2;
        add_entry(std::move(e));
    } else if (name == "turbo") {
        // Unlike other malformed lines, a bad turbo or renderer line marks the script failed and
        // quits.
        if (std::strcmp(first, "on") != 0 && std::strcmp(first, "off") != 0) {
            std::fprintf(stderr, "script: expected 'turbo on' or 'turbo off': %s\n", line);
            fail_and_quit();
            return;
        }
        e.kind = script_kind_switch | (std::strcmp(first, "on") == 0 ? 1u : 0u);
        add_entry(std::move(e));
    } else if (name == "renderer") {
        if (std::strcmp(first, "toggle") != 0) {
            std::fprintf(stderr, "script: expected 'renderer toggle': %s\n", line);
            fail_and_quit();
            return;
        }
        e.kind = script_kind_switch;
        e.switch_command = script_renderer_toggle_command;
        add_entry(std::move(e));
    } else if (name == "loadstate" || name == "savestate") {
        // The slot is kept in the low four bits of kind, so slot 17 becomes slot 1.
        e.kind = script_kind_state | (uint32_t(number_or(first, 0)) & 15u);
        e.state_save = name == "savestate";
        add_entry(std::move(e));
    } else if (name == "reset") {
        e.kind = script_kind_reset;
        add_entry(std::move(e));
    } else if (name == "poke" || name == "pokefor" || name == "forcepoke") {
        // The poked bytes must end inside work RAM.
        if (!parse_hex_number(first, &e.address) || !parse_hex_bytes(second, &e.data) ||
            e.address + e.data.size() > snes_wram_size)
            return;  // a malformed poke is skipped silently
        e.kind = name == "forcepoke" ? script_kind_forcepoke : script_kind_poke;
        // pokefor repeats the poke on each of the given number of frames, at least 1. poke and
        // forcepoke keep count 1.
        if (name == "pokefor") e.count = number_or(third, 1) < 1 ? 1 : number_or(third, 1);
        add_entry(std::move(e));
    } else if (name == "until" || name == "until16") {
        uint32_t value = 0;
        const bool op_ok = std::strcmp(second, "==") == 0 || std::strcmp(second, "!=") == 0;
        e.until_width = name == "until16" ? 2 : 1;
        // A bad until or until16 line is reported but added as nothing, and the script goes on.
        // until16 also needs address+1 inside work RAM.
        if (fields < 4 || !parse_hex_number(first, &e.address) ||
            e.address + uint32_t(e.until_width) > snes_wram_size || !op_ok ||
            !parse_hex_number(third, &value)) {
            std::fprintf(stderr, "script: bad %s line: %s\n", command, line);
            return;
        }
        e.kind = script_kind_until;
        e.until_not_equal = second[0] == '!';
        // The compared value is truncated to 16 bits. The optional fourth field replaces the
        // default timeout in frames.
        e.until_value = uint16_t(value);
        e.until_timeout = number_or(fourth, script_until_default_timeout);
        add_entry(std::move(e));
    } else if (name == "dump") {
        e.kind = script_kind_dump;
        // The name is stored with its terminating zero, so script_step can pass data() as a C
        // string.
        e.data.assign(first, first + std::strlen(first) + 1);
        add_entry(std::move(e));
    } else if (name == "quit") {
        e.kind = script_kind_quit;
        add_entry(std::move(e));
    } else {
        std::fprintf(stderr, "script: unknown command '%s'\n", command);
    }
}

// Enters the delay phase of entry index with that entry's delay. Past the end the counter is 0,
// and script_step's loop stops because current is out of range.
void start_entry(size_t index) {
    script.current = index;
    script.phase = 1;
    script.counter = index < script.entries.size() ? int32_t(script.entries[index].delay) : 0;
}

bool until_holds(const script_entry& e) {
    // For width 2 the next byte is the high half: 0x34 then 0x12 gives 0x1234.
    uint16_t value = wram[e.address];
    if (e.until_width == 2) value = uint16_t(value | wram[e.address + 1] << 8);
    return e.until_not_equal ? value != e.until_value : value == e.until_value;
}

}  // namespace

void script_set_hooks(const script_hooks* replacement) {
    hooks = replacement != nullptr ? replacement : &program_hooks;
}

void script_clear() {
    script = script_runner{};
    forcepokes.clear();
}

// Starts from a cleared script and splits the text on newlines, truncating each line to 255
// characters. A trailing newline yields an empty last line, which adds nothing. The first entry is
// armed only when any exist.
void script_parse_text(const char* text) {
    script_clear();
    script.entries.reserve(64);
    std::string rest = text;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('\n', start);
        if (end == std::string::npos) end = rest.size();
        std::string line = rest.substr(start, end - start).substr(0, 255);
        parse_line(line.data());
        start = end + 1;
    }
    if (!script.entries.empty()) start_entry(0);
}

int script_load(const char* path) {
    // A file that cannot be opened clears any previous script and returns 0. A readable file
    // returns 1 even when it yields no entries.
    std::FILE* file = platform_open_regular_file(path, platform_text_file_limit);
    if (file == nullptr) {
        std::fprintf(stderr, "script: cannot open '%s'\n", path);
        script_clear();
        return 0;
    }
    std::string text;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    std::fclose(file);
    script_parse_text(text.c_str());
    if (!script.entries.empty())
        std::fprintf(stderr, "script: loaded %d entries from '%s'\n", int(script.entries.size()), path);
    return 1;
}

uint32_t script_buttons(const char* text) {
    // Pieces separated by +, comma or | are each parsed recursively and ORed; pieces longer than
    // 31 characters are skipped. A piece may carry its own player prefix, so "p1:a+p2:b" sets
    // buttons for both players.
    if (std::strpbrk(text, "+,|") != nullptr) {
        uint32_t bits = 0;
        std::string all = text;
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find_first_of("+,|", start);
            if (end == std::string::npos) end = all.size();
            const std::string part = all.substr(start, end - start);
            if (!part.empty() && part.size() <= 31) bits |= script_buttons(part.c_str());
            start = end + 1;
        }
        return bits;
    }
    int shift = 0;
    if (std::strncmp(text, "p1:", 3) == 0) {
        text += 3;
    } else if (std::strncmp(text, "p2:", 3) == 0) {
        text += 3;
        // Player 2 shifts the bit by 12: "p2:a" gives 256 << 12 = 0x100000.
        shift = 12;
    }
    static const struct {
        const char* name;
        uint32_t bit;
    } names[] = {{"b", 1},    {"y", 2},      {"select", 4}, {"start", 8},  {"up", 16},    {"down", 32},
                 {"left", 64}, {"right", 128}, {"a", 256},    {"x", 512},    {"l", 1024},   {"r", 2048}};
    for (const auto& n : names)
        if (std::strcmp(text, n.name) == 0) return n.bit << shift;
    // An unknown name is logged and contributes no bits.
    std::fprintf(stderr, "script: unknown button '%s'\n", text);
    return 0;
}

// Called at the start of every script_step, even with no entries, so forced bytes are restored
// each frame. Items that would run past work RAM are skipped.
void script_apply_forcepokes() {
    for (const forcepoke_item& item : forcepokes) {
        if (item.address + item.data.size() > snes_wram_size) continue;
        std::memcpy(wram + item.address, item.data.data(), item.data.size());
    }
}

// Runs one frame and returns the button bits to hold, or 0. Each entry first counts its delay
// down, one frame per call. until (once it holds), dump, switch and quit then finish, and the loop
// goes on to the next entry within the same call. Press, poke, forcepoke, reset and state instead
// act on each of count frames and return. The following call only arms the next entry, so a press
// with count 2 holds for two frames and then gives one frame of 0.
uint32_t script_step() {
    script_apply_forcepokes();
    if (script.entries.empty()) return 0;
    while (!script.quit && script.current < script.entries.size()) {
        script_entry& e = script.entries[script.current];
        if (script.phase == 1) {
            if (script.counter > 0) {
                script.counter -= 1;
                return 0;
            }
            script.counter = e.count;
            script.phase = 0;
        }
        const uint32_t frame = hooks->frame_number();
        if (e.kind & script_kind_until) {
            // The entry holds the script until the condition is true. A check that fails more than
            // until_timeout times fails and quits the run.
            if (!until_holds(e)) {
                e.until_waited += 1;
                if (e.until_waited > e.until_timeout) {
                    std::fprintf(stderr, "script f=%u until %05X timed out after %d frames\n", frame,
                                 e.address, e.until_timeout);
                    fail_and_quit();
                }
                return 0;
            }
            std::fprintf(stderr, "script f=%u until %05X ok after %d frames\n", frame, e.address,
                         e.until_waited);
        } else if (e.kind & script_kind_dump) {
            // The name bytes were stored null-terminated by parse_line.
            const int complete = hooks->dump(reinterpret_cast<const char*>(e.data.data()));
            std::fprintf(stderr, "script f=%u dump %s %s\n", frame,
                         reinterpret_cast<const char*>(e.data.data()), complete ? "ok" : "partial");
        } else if (e.kind & script_kind_switch) {
            if (e.switch_command == script_renderer_toggle_command) {
                hooks->renderer_toggle();
                std::fprintf(stderr, "script f=%u renderer=%s\n", frame,
                             hooks->renderer_is_new() ? "new" : "reference");
            } else {
                // Turbo entries have switch_command 0 and carry on or off in kind bit 0.
                turbo_held = uint8_t(e.kind & 1u);
                std::fprintf(stderr, "script f=%u turbo %s\n", frame, turbo_held ? "on" : "off");
            }
        } else if (e.kind & script_kind_quit) {
            std::fprintf(stderr, "script f=%u quit\n", frame);
            script.quit = 1;
        } else {
            // Press, poke, forcepoke, reset and state: count frames down.
            if (script.counter == 0) {
                start_entry(script.current + 1);
                return 0;
            }
            script.counter -= 1;
            if (e.kind & script_kind_state) {
                const int slot = int(e.kind & 15u);
                // after_load runs only after a load that succeeded, never after a save.
                if (hooks->state_io(e.state_save, slot) && !e.state_save) hooks->after_load();
            } else if (e.kind & script_kind_reset) {
                hooks->console_reset();
            } else if (e.kind & script_kind_poke) {
                std::memcpy(wram + e.address, e.data.data(), e.data.size());
            } else if (e.kind & script_kind_forcepoke) {
                forcepokes.push_back(forcepoke_item{e.address, e.data});
            } else {
                // Only a press entry reaches here; its bits are returned for this frame.
                return e.kind & script_button_mask;
            }
            return 0;
        }
        start_entry(script.current + 1);
    }
    return 0;
}

bool script_ended() { return script.quit != 0; }
bool script_timed_out() { return script.failed != 0; }
