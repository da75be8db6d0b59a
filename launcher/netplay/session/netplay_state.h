// Helpers every netplay page shares: availability, seat counts, connecting,
// the player's name, joining the selected lobby and the UI clock.
#pragma once

struct launcher_model;
struct netplay_provider;

// The provider when netplay is on, else null: every page starts here.
const netplay_provider* netplay_table(const launcher_model* model);
// Netplay is on and the game can be matched (a disc system needs an
// accepted disc with a valid table of contents).
bool launcher_netplay_available(const launcher_model* model);
// Player seats of a room of that kind, 2..8.
int launcher_netplay_seats(const launcher_model* model, bool lan_only);
void netplay_connect(launcher_model* model);
void netplay_refresh_lobbies(launcher_model* model);
// The signed-in account name, else the launcher's player name.
const char* netplay_player_name(const launcher_model* model);
// Signed in with a non-empty account name.
bool netplay_has_account_name(const launcher_model* model);
void netplay_join_selected(launcher_model* model);
// After a successful join of lobby_id with max_players seats.
void netplay_joined(launcher_model* model, const char* lobby_id, int max_players);
// Sets the status line (fixed format; provider texts only as arguments).
void netplay_set_status(launcher_model* model, const char* text);
// Seconds on the UI clock (the platform clock, which tests inject).
double netplay_now();
// -1 off PlayStation, else the 0/1 memory card choice of card 0.
int netplay_memcard_choice(const launcher_model* model);
