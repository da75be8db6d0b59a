/*
 * Decides each frame which players take their input from the keyboard, and merges the keyboard
 * words of players 1 and 2 into the shared host_command_pad_word. player1_pad_word reads that
 * shared word, so it sees this frame's keys only if keyboard_words_read has already run.
 */
#include "host/input/keyboard_players.h"

#include "host/config/keybinds.h"
#include "host/input/gamepad.h"
#include "host/input/host_commands.h"

namespace {

constexpr int snes_rows = 12;  // the keybinds.ini rows that make the SNES word

// Compares all twelve rows of the player's keys with player 1's. keybinds rows are numbered from
// 1, which is why the player index is shifted by one.
bool keys_differ_from_player1(int player) {
    for (int row = 0; row < snes_rows; row++)
        if (keybinds_get(player + 1, row) != keybinds_get(1, row)) return true;
    return false;
}

}  // namespace

bool player_reads_keyboard(int player) {
    if (player < 0 || player >= host_max_players) return false;
    const int32_t source = g_config.source[player];
    if (source == 1) return true;
    // A gamepad player keeps playing on the keyboard until a pad arrives.
    if (source != 2 || host_pad_slots[player].instance >= 0) return false;
    // Player 1 cannot clash with itself, so only players 2 to 8 need the comparison.
    return player == 0 || keys_differ_from_player1(player);
}

void keyboard_words_read(const uint8_t* keyboard_state, uint16_t words[host_max_players]) {
    for (int player = 0; player < host_max_players; player++)
        words[player] = player_reads_keyboard(player) ? keybinds_pad_bits(keyboard_state, player + 1) : 0;
    // Clears bits 0-23 and ORs in player 1's word unshifted and player 2's shifted by 12. Bits
    // above 23 keep whatever other commands set there.
    host_command_pad_word = (host_command_pad_word & ~0xFFFFFFu) | words[0] | uint32_t(words[1]) << 12;
}

uint32_t player1_pad_word() { return pad_player1_word() | host_command_pad_word | host_padbutton_word; }
