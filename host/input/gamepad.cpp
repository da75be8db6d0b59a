/*
 * Tracks connected gamepads and raw joysticks in player slots and turns their input into pad-word
 * bits or host commands. Devices arrive through gamepads_enumerate or hot-plug events in
 * pad_handle_event, which pick a slot through gamepad_open or raw_joystick_open. Button, trigger
 * and stick events then flow into pad_button_update and pad_axis_update. A press looks up a chord
 * binding and latches its command, so the release reaches the same command. Controls bits land in
 * host_padbutton_word and host_padbutton_pad_words, which the rest of the host reads, and the two
 * gestures read player 1's state.
 */
#include "host/input/gamepad.h"

#include <SDL.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "host/input/host_commands.h"
#include "host/input/key_pad_bindings.h"
#include "host/input/pad_source_ids.h"

// Indexed by player. A free slot has instance -1 but keeps its player number, which
// pad_button_update uses to pick the binding chain.
host_pad_slot host_pad_slots[host_max_players];
uint32_t host_padbutton_word;
uint16_t host_padbutton_pad_words[host_max_players];
uint8_t pad_commands_suppressed;
// While non-negative, only this instance may be opened, and gamepad_open offers it slot 0 first.
int32_t pad_selftest_instance = -1;

namespace {

// Gamepads stay open for as long as they are connected, assigned or not.
std::map<int32_t, SDL_GameController*> open_gamepads;

// SNES bit of each button in the Controls order Up, Down, Left, Right,
// Select, Start, A, B, X, Y, L, R.
const int controls_bits[12] = {4, 5, 6, 7, 2, 3, 8, 0, 9, 1, 10, 11};

// Clamps the configured count to 2..host_max_players, so slots 0 and 1 are always offered: 1 gives
// 2, and anything above the maximum gives the maximum.
int player_count() {
    const int n = config_player_count();
    return n < 2 ? 2 : (n > host_max_players ? host_max_players : n);
}

// A slot is open to a device only if it is within the player count, enabled in the config, empty,
// and not held for another connected controller that the player prefers. A negative j, such as an
// unknown SDL player index, is refused.
bool slot_can_take(int j, int32_t instance) {
    return j >= 0 && j < player_count() && g_config.enable_gamepad[j] &&
           host_pad_slots[j].instance < 0 && !pad_slot_reserved(j, instance);
}

void slot_assign(int j, int32_t instance) {
    host_pad_slots[j] = host_pad_slot{};
    host_pad_slots[j].instance = instance;
    host_pad_slots[j].player = (uint8_t)j;
}

// Releases each held button through pad_button_update first, so pad-word bits clear and bound
// commands see their key-up before the slot is wiped. The reset also drops the joystick pointer,
// so raw handles are closed by the caller beforehand.
void slot_free(host_pad_slot* slot) {
    const int player = slot->player;
    for (int button = 0; button < pad_button_count; ++button)
        if ((slot->held >> button) & 1) pad_button_update(slot, button, false);
    *slot = host_pad_slot{};
    slot->instance = -1;
    slot->player = (uint8_t)player;
}

// Commands 1-24 set player 1 and 2 bits, 81-152 the word of players 3-8.
void set_word_bit(uint32_t id, bool down) {
    // Players 1 and 2 share one word, player 2 twelve bits higher. For example, id 14 (player 2
    // Down) takes controls_bits[1] = 5, plus 12, giving bit 17.
    if (id <= 24) {
        const uint32_t bit = 1u << (controls_bits[(id - 1) % 12] + (id > 12 ? 12 : 0));
        host_padbutton_word = down ? (host_padbutton_word | bit) : (host_padbutton_word & ~bit);
        return;
    }
    // For example, id 95 gives (95-81)%12 = 2, which is Left at bit 6, in word 2 + 14/12 = 3,
    // which is player 4.
    const uint32_t bit = 1u << controls_bits[(id - 81) % 12];
    uint16_t& word = host_padbutton_pad_words[2 + (id - 81) / 12];
    word = (uint16_t)(down ? (word | bit) : (word & ~bit));
}

// Instances that are not open controllers, such as raw joysticks, are ignored.
void close_gamepad(int32_t instance) {
    auto it = open_gamepads.find(instance);
    if (it == open_gamepads.end()) return;
    SDL_GameControllerClose(it->second);
    open_gamepads.erase(it);
}

}  // namespace

// Declared ahead so the static initialiser below can call it.
void pads_clear();

namespace {
// Slots start free (instance -1) before anything runs.
struct slots_start_free {
    // Runs during static initialisation because the zero-filled slots would otherwise claim
    // instance 0, which is a valid SDL id.
    slots_start_free() { pads_clear(); }
} slots_start_free_once;
}  // namespace

void pads_clear() {
    for (int j = 0; j < host_max_players; ++j) {
        host_pad_slots[j] = host_pad_slot{};
        host_pad_slots[j].instance = -1;
        host_pad_slots[j].player = (uint8_t)j;
    }
    host_padbutton_word = 0;
    for (uint16_t& word : host_padbutton_pad_words) word = 0;
}

// Free slots hold -1, so a negative instance would match them; it is refused up front.
host_pad_slot* pad_slot_find(int32_t instance) {
    if (instance < 0) return nullptr;
    for (host_pad_slot& slot : host_pad_slots)
        if (slot.instance == instance) return &slot;
    return nullptr;
}

// pad_source_ids holds a preferred instance plus one, with 0 meaning none. The slot counts as
// reserved only when that preferred device is a different instance and is currently connected as a
// game controller. If it is unplugged, or is the asking device, the slot is open.
bool pad_slot_reserved(int player, int32_t instance) {
    if (player < 0 || player >= host_max_players) return false;
    const int32_t preferred = pad_source_ids[player] - 1;
    if (pad_source_ids[player] == 0 || preferred == instance) return false;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == preferred && SDL_IsGameController(i)) return true;
    return false;
}

// Non-controllers fall through to raw_joystick_open. A controller that already has a slot or is
// already open, or any device other than the self-test pad while one exists, is closed again at
// once.
void gamepad_open(int device_index) {
    if (!SDL_IsGameController(device_index)) {
        raw_joystick_open(device_index);
        return;
    }
    const int32_t id = SDL_JoystickGetDeviceInstanceID(device_index);
    SDL_GameController* pad = SDL_GameControllerOpen(device_index);
    if (!pad) {
        std::fprintf(stderr, "Could not open gamepad %d: %s\n", id, SDL_GetError());
        return;
    }
    const int32_t instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pad_slot_find(instance) || open_gamepads.count(instance) ||
        (pad_selftest_instance >= 0 && instance != pad_selftest_instance)) {
        SDL_GameControllerClose(pad);
        return;
    }
    // Kept open from here on even when no slot takes it, so removal or pads_reset can close it.
    open_gamepads[instance] = pad;
    // First choice is an enabled, free slot whose player prefers exactly this instance. Next is
    // the SDL player index (slot 0 for the self-test pad), then the lowest slot that can take it.
    // SDL reports -1 for an unknown index, which slot_can_take rejects.
    int chosen = -1;
    for (int j = 0; j < player_count() && chosen < 0; ++j)
        if (g_config.enable_gamepad[j] && pad_source_ids[j] == instance + 1 &&
            host_pad_slots[j].instance < 0)
            chosen = j;
    if (chosen < 0) {
        const int preferred =
            instance == pad_selftest_instance ? 0 : SDL_GameControllerGetPlayerIndex(pad);
        if (slot_can_take(preferred, instance)) chosen = preferred;
        for (int j = 0; j < host_max_players && chosen < 0; ++j)
            if (slot_can_take(j, instance)) chosen = j;
    }
    const char* name = SDL_GameControllerName(pad);
    // Prints player 0 when no slot took the controller.
    std::printf("Found controller '%s' assigning to player %d\n", name ? name : "(null)",
                chosen + 1);
    if (chosen >= 0) slot_assign(chosen, instance);
}

void raw_joystick_open(int device_index) {
    // SDL also reports game controllers as joysticks, so its joystick-added event fires for them
    // too; they are left to gamepad_open.
    if (SDL_IsGameController(device_index)) return;
    SDL_Joystick* joystick = SDL_JoystickOpen(device_index);
    if (!joystick) {
        std::fprintf(stderr, "Could not open raw joystick %d: %s\n",
                     SDL_JoystickGetDeviceInstanceID(device_index), SDL_GetError());
        return;
    }
    const int32_t instance = SDL_JoystickInstanceID(joystick);
    // Raw joysticks ignore player preferences and take the lowest slot that can take them. If
    // there is none, the handle is closed, whereas an unassigned controller stays open.
    int chosen = -1;
    if (!pad_slot_find(instance) &&
        !(pad_selftest_instance >= 0 && instance != pad_selftest_instance))
        for (int j = 0; j < host_max_players && chosen < 0; ++j)
            if (slot_can_take(j, instance)) chosen = j;
    if (chosen < 0) {
        SDL_JoystickClose(joystick);
        return;
    }
    slot_assign(chosen, instance);
    // The slot owns this handle; it is closed on removal or in pads_reset.
    host_pad_slots[chosen].joystick = joystick;
    host_pad_slots[chosen].raw = 1;
    const char* name = SDL_JoystickName(joystick);
    std::printf("Found unmapped raw joystick '%s' assigning to player %d\n",
                name ? name : "(null)", chosen + 1);
}

void gamepads_enumerate() {
    const int count = SDL_NumJoysticks();
    // Only the first five enable_gamepad flags are logged.
    std::printf("[Gamepad] SDL reports %d joystick(s). enable_gamepad=[%d,%d,%d,%d,%d]\n", count,
                g_config.enable_gamepad[0], g_config.enable_gamepad[1], g_config.enable_gamepad[2],
                g_config.enable_gamepad[3], g_config.enable_gamepad[4]);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_JoystickNameForIndex(i);
        std::printf("[Gamepad]   #%d name=%s is_game_controller=%d\n", i, name ? name : "(null)",
                    SDL_IsGameController(i) ? 1 : 0);
        gamepad_open(i);
    }
    if (count <= 0)
        std::printf("[Gamepad] No joysticks detected. On Windows, plug controller in BEFORE "
                    "launching, or check that XInput drivers are installed.\n");
}

// Closes every raw handle and open controller before clearing, because pads_clear only resets
// slots and words and makes no SDL calls.
void pads_reset() {
    for (host_pad_slot& slot : host_pad_slots)
        if (slot.raw && slot.joystick) SDL_JoystickClose(slot.joystick);
    for (auto& entry : open_gamepads) SDL_GameControllerClose(entry.second);
    open_gamepads.clear();
    pads_clear();
    gamepads_enumerate();
}

// A game controller produces both controller and joystick events, so each input case acts only on
// slots of the matching kind: controller events for non-raw slots, joystick events for raw ones.
bool pad_handle_event(const SDL_Event& event) {
    host_pad_slot* slot = nullptr;
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            gamepad_open(event.cdevice.which);
            return true;
        case SDL_JOYDEVICEADDED:
            raw_joystick_open(event.jdevice.which);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if ((slot = pad_slot_find(event.caxis.which)) && !slot->raw)
                pad_axis_update(slot, event.caxis.axis, event.caxis.value);
            return true;
        case SDL_JOYAXISMOTION:
            if ((slot = pad_slot_find(event.jaxis.which)) && slot->raw)
                pad_axis_update(slot, event.jaxis.axis, event.jaxis.value);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Buttons above 14 are ignored, since 15 and 16 are the L2 and R2 numbers that the
            // triggers drive through pad_axis_update.
            if ((slot = pad_slot_find(event.cbutton.which)) && !slot->raw &&
                event.cbutton.button <= 14)
                pad_button_update(slot, event.cbutton.button,
                                  event.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if ((slot = pad_slot_find(event.jbutton.which)) && slot->raw &&
                event.jbutton.button <= 14)
                pad_button_update(slot, event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if ((slot = pad_slot_find(event.cdevice.which)) && !slot->raw) slot_free(slot);
            // The controller is closed whether or not it had a slot.
            close_gamepad(event.cdevice.which);
            return true;
        case SDL_JOYDEVICEREMOVED:
            // Only raw slots react; a controller's own joystick-removed event leaves its slot to
            // the controller case.
            if ((slot = pad_slot_find(event.jdevice.which)) && slot->raw) {
                if (slot->joystick) SDL_JoystickClose(slot->joystick);
                slot->joystick = nullptr;
                slot_free(slot);
            }
            return true;
        default:
            return false;
    }
}

// Maps the stick to one of eight 45-degree sectors without atan2. r approximates the angle within
// a quadrant as 0 to 1: it is 0 on the x axis, 1 on the y axis and 0.5 on a diagonal. base and the
// sign of r place it on a 256-step circle, with 0 at right, 64 at down, 128 at left and 192 at up,
// since SDL's y grows downward.
uint8_t pad_stick_bits(int32_t x, int32_t y, int32_t deadzone) {
    if (pad_stick_in_deadzone(x, y, deadzone)) return 0;
    const double fx = x, fy = y;
    const double h = std::fabs(0.596227 * fx * fy);
    // The tiny term keeps the division defined at (0, 0) when the dead zone is 0.
    double r = (fy * fy + h) / (fx * fx + fy * fy + 2 * h + 0.000001);
    // x = 0 counts as positive: straight up lies in the last quarter turn.
    if ((x < 0) != (y < 0)) r = -r;
    const double base = x < 0 ? 2 : (y < 0 ? 4 : 0);
    const int angle = (int)std::floor((base + r) * 64 + 0.5);
    static const uint8_t bits[8] = {0x10, 0x90, 0x80, 0xA0, 0x20, 0x60, 0x40, 0x50};
    // Adding 80 centres each 32-step sector on its direction. For example, (20000, -20000) gives r
    // = 0.5, negated to -0.5, with base 4, so angle 224. Then (224+80) & 255 = 48, index 1, which
    // is 0x90, up plus right.
    return bits[((angle + 80) & 255) >> 5];
}

// Axes 0 and 1 are the stick and 4 and 5 the triggers, numbered as SDL's controller axes; raw
// joysticks are read with the same numbers. Other axes are ignored.
void pad_axis_update(host_pad_slot* slot, int axis, int16_t value) {
    if (!slot) return;
    if (axis == 0 || axis == 1) {
        if (axis == 0) {
            slot->axis_x = value;
        } else {
            slot->axis_y = value;
        }
        // Recomputed from both stored axes because SDL reports x and y in separate events.
        slot->stick = pad_stick_bits(slot->axis_x, slot->axis_y, g_config.gamepad_deadzone);
    } else if (axis == 4 || axis == 5) {
        const int button = axis == 4 ? pad_button_l2 : pad_button_r2;
        // Between the two thresholds the trigger keeps its state.
        if (value >= pad_trigger_press) pad_button_update(slot, button, true);
        if (value < pad_trigger_release) pad_button_update(slot, button, false);
    }
}

// Repeated states are dropped. On a press the binding is looked up with the new held set, so a
// chord can match buttons already down. The command is latched per button, so the release reaches
// the same command even if other buttons changed in between.
void pad_button_update(host_pad_slot* slot, int button, bool down) {
    if (!slot || button < 0 || button >= pad_button_count) return;
    const uint32_t bit = 1u << button;
    if (((slot->held & bit) != 0) == down) return;
    slot->held ^= bit;
    if (down) slot->latched[button] = pad_binding_lookup(slot->player * pad_button_count + button,
                                                         slot->held);
    const uint32_t id = slot->latched[button];
    if (id == 0) return;
    // Controls commands skip host_command and write the pad words directly, regardless of
    // pad_commands_suppressed. Other commands are dropped while suppressed, releases included.
    if ((id >= 1 && id <= 24) || (id >= 81 && id <= 152)) {
        set_word_bit(id, down);
    } else if (!pad_commands_suppressed) {
        host_command(id, down ? 1 : 0);
    }
}

// Missing or empty text falls back to default_text. If the first source is not usable, the second
// attempt parses default_text; if that fails too, the gesture stays invalid and never fires.
void pad_gesture_parse(pad_gesture* gesture, const char* text, const char* default_text,
                       const char* tag, const char* key) {
    *gesture = pad_gesture{};
    const char* source = text && text[0] ? text : default_text;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Text longer than 63 characters is cut off before parsing.
        char lower[64];
        std::snprintf(lower, sizeof lower, "%s", source ? source : "");
        for (char* c = lower; *c; ++c) *c = (char)std::tolower((unsigned char)*c);
        if (std::strcmp(lower, "none") == 0) {
            std::fprintf(stderr, "[%s] pad gesture disabled ([Controller] %s = none)\n", tag, key);
            return;
        }
        // Button values are SNES pad-word bits (b is bit 0, up bit 4, a bit 8). l3 and r3 stand
        // for bits 7 and 8 of slot 0's held pad buttons and are matched separately.
        static const struct {
            const char* word;
            uint32_t buttons, clicks;
        } words[] = {{"b", 1, 0},         {"y", 2, 0},      {"select", 4, 0}, {"back", 4, 0},
                     {"start", 8, 0},     {"up", 16, 0},    {"down", 32, 0},  {"left", 64, 0},
                     {"right", 128, 0},   {"a", 256, 0},    {"x", 512, 0},    {"l", 1024, 0},
                     {"r", 2048, 0},      {"l3", 0, 128},   {"r3", 0, 256}};
        uint32_t buttons = 0, clicks = 0;
        int recognised = 0;
        bool unknown = false;
        for (char* token = std::strtok(lower, "+ \t"); token; token = std::strtok(nullptr, "+ \t")) {
            char word[24];
            std::snprintf(word, sizeof word, "%s", token);
            bool found = false;
            for (const auto& w : words)
                if (std::strcmp(w.word, word) == 0) {
                    buttons |= w.buttons;
                    clicks |= w.clicks;
                    found = true;
                }
            if (found) {
                ++recognised;
            } else {
                std::fprintf(stderr, "[%s] unknown button \"%s\" in [Controller] %s\n", tag, word, key);
                unknown = true;
            }
        }
        // Needs at least two recognised tokens and no unknown one. A repeated name counts twice,
        // so "b+b" passes. For example, "select+start" gives buttons 4 | 8 = 12.
        if (recognised >= 2 && !unknown) {
            gesture->buttons = buttons;
            gesture->clicks = clicks;
            gesture->valid = 1;
            return;
        }
        if (attempt == 0)
            std::fprintf(stderr, "[%s] \"%s\" is not a usable gesture; using %s\n", tag,
                         source ? source : "", default_text);
        source = default_text;
    }
}

// Fires only on the call where the whole gesture becomes held. was_down is updated on every call,
// so holding fires once, and releasing any part rearms it.
bool pad_gesture_fired(pad_gesture* gesture, uint32_t player1_word) {
    if (!gesture || !gesture->valid) return false;
    const bool held = (player1_word & gesture->buttons) == gesture->buttons &&
                      (host_pad_slots[0].held & gesture->clicks) == gesture->clicks;
    const bool fire = held && !gesture->was_down;
    gesture->was_down = held;
    return fire;
}

uint32_t pad_player1_word() { return host_pad_slots[0].stick; }
