// The lobby room (view 7): seats, chat, the Lobby Settings modal with the
// room's address and match settings, the swap prompt, the "Game ROM needed"
// prompt, and the header bar drawn in the footer's place.
#pragma once

#include "launcher/netplay/session/netplay_room_view.h"

struct launcher_model;
struct launcher_theme;

void draw_lobby_room(launcher_model* model, const launcher_theme* theme);
void draw_lobby_room_bar(launcher_model* model, const launcher_theme* theme, float x, float y, float height,
                         float width);
void draw_room_info(launcher_model* model, const launcher_theme* theme, const netplay_provider* np);
void draw_readonly_field(const char* id, const char* text, float width, const launcher_theme* theme);
void draw_match_settings(launcher_model* model, const launcher_theme* theme, const netplay_provider* np, bool is_host);
void draw_rom_needed_modal(launcher_model* model, const launcher_theme* theme, const netplay_room_view* view);
// The PLAY hover text for a room view, or null when PLAY is enabled.
const char* netplay_play_blocker(const netplay_room_view* view);
// The seat tables of the room (PLAYERS).
void draw_room_players(launcher_model* model, const launcher_theme* theme, const netplay_provider* np,
                       netplay_room_view* view);
