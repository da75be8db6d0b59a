// Which players read their keybinds.ini keys each frame, and player 1's
// combined pad word.
#pragma once
#include <cstdint>

#include "host/config/host_config.h"

// True when the player (0..7) reads the keyboard this frame: its source is
// the keyboard, or its source is the gamepad and no pad is in its slot yet.
// In that second case a player other than player 1 reads the keyboard only
// when its keys differ from player 1's, so one key press never moves two
// players.
bool player_reads_keyboard(int player);

// Each player's keyboard word from SDL's keyboard state (0 for players that
// do not read the keyboard). Players 1 and 2 replace their bits of
// host_command_pad_word (bits 0-11 and 12-23).
void keyboard_words_read(const uint8_t* keyboard_state, uint16_t words[host_max_players]);

// Player 1's word in the SNES bit order: keyboard and key commands, the stick
// of pad slot 0 and the pad buttons.
uint32_t player1_pad_word();
