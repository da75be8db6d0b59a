// Test scripts (--script): press buttons for some frames, wait, poke work
// RAM, wait on work RAM, reset, load and save states, dump, switch turbo or
// the renderer, quit. The main loop calls script_step once per emulated frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

enum script_kind : uint32_t {
    script_kind_switch = 0x01000000,
    script_kind_quit = 0x02000000,
    script_kind_dump = 0x04000000,
    script_kind_until = 0x08000000,
    script_kind_reset = 0x10000000,
    script_kind_forcepoke = 0x20000000,
    script_kind_poke = 0x40000000,
    script_kind_state = 0x80000000,
    script_button_mask = 0x00FFFFFF,
};

struct script_entry {
    uint32_t kind;                 // button bits, or a kind bit with its argument
    int32_t count;                 // frames the entry stays active
    uint32_t delay;                // frames waited before it starts
    uint32_t address;              // work-RAM offset
    std::vector<uint8_t> data;     // poke bytes, or the dump name
    int32_t until_width;           // 1 or 2
    uint8_t until_not_equal;
    uint16_t until_value;
    int32_t until_waited;
    int32_t until_timeout;
    uint32_t switch_command;       // 73 renderer toggle, 0 turbo (on in kind bit 0)
    uint8_t state_save;
};

struct script_runner {
    std::vector<script_entry> entries;
    size_t current;
    int phase;                     // 1 counting the delay, 0 running the entry
    int32_t counter;
    uint32_t players;              // bit 0 player 1, bit 1 player 2
    uint8_t quit;
    uint8_t failed;
    uint32_t pending_delay;
};
extern script_runner script;

constexpr int32_t script_until_default_timeout = 36000;
constexpr uint32_t script_renderer_toggle_command = 73;

// What the script reaches outside work RAM; tests substitute their own.
struct script_hooks {
    void (*console_reset)();
    int (*state_io)(int save, int slot);  // 1 on success
    void (*after_load)();
    void (*renderer_toggle)();
    int (*renderer_is_new)();
    int (*dump)(const char* name);        // 1 when complete
    uint32_t (*frame_number)();
};
void script_set_hooks(const script_hooks* hooks);  // null: the program's own

// Clears the script and the forcepoke list.
void script_clear();
// Parses a script file; 0 when it cannot be opened.
int script_load(const char* path);
// Parses script text (the file's content).
void script_parse_text(const char* text);
uint32_t script_step();
void script_apply_forcepokes();
uint32_t script_buttons(const char* text);
// True once the script asked to end the run (and whether a wait timed out).
bool script_ended();
bool script_timed_out();
