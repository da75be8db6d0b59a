// The lobby room as one frame sees it, rebuilt from the provider each frame.
#pragma once
#include <cstdint>

#include "launcher/netplay/provider/netplay_provider.h"

struct launcher_model;

struct netplay_room_view {
    netplay_member_info seats[8];  // by player seat
    uint8_t seat_taken[8];         // the member has a name
    netplay_member_info spectators[4];
    uint8_t spectator_taken[4];
    int32_t seat_count;        // 2..8
    int32_t spectator_places;  // 0..4
    int32_t first_spectator_seat;
    int32_t seated_count;
    int32_t waiting_count;  // guests not ready or missing mods
    char waiting_names[160];
    int32_t needs_files_count;
    char needs_files_text[256];
    int32_t mod_files_count;  // the local player's own missing files
    char mod_files_text[160];
    uint8_t need_rom;
    uint8_t is_host;
    uint8_t psx_link;
};

void netplay_room_snapshot(launcher_model* model, const netplay_provider* np, netplay_room_view* view);

// One table of seats (players or spectators).
struct netplay_seat_table {
    netplay_member_info* members;
    uint8_t* taken;
    int rows;
    int first_seat;
    bool spectator;
    const char* prefix;  // "P" or "S"
};

// The tables of a view: players, then spectators when there are places.
int netplay_seat_tables(netplay_room_view* view, netplay_seat_table* tables);

// A member row dragged from seat `from` dropped on row `row` of table
// `target`: calls the provider slot the move needs or writes the status text.
void netplay_seat_drop(launcher_model* model, const netplay_provider* np, const netplay_seat_table* tables,
                       int table_count, int target, int row, int from, bool is_host);
