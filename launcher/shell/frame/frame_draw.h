// One launcher frame: background, header with the page buttons, the accent
// rule, the page of the current view, and the footer with PLAY.
#pragma once
#include <cstddef>

struct launcher_model;
struct launcher_theme;

void dvl_draw_frame(launcher_model* model, const launcher_theme* theme, float width, float height);
void dvl_draw_footer(launcher_model* model, const launcher_theme* theme, float footer_height);

// Follows the netplay provider into and out of a lobby room.
void dvl_lobby_follow(launcher_model* model);
// The view "< Back" leads to from view.
int dvl_back_target(int view);
// The header's page buttons on the dashboard, in order (labels), and their count.
int dvl_dashboard_buttons(const launcher_model* model, const char** labels, int capacity);

// The lobby room's header label: "LOBBY" without mods, else the enabled,
// listed features ("Mods: vanilla match", "Mods: %s", "Mods: %s +%d more").
// Returns the count of such features, -1 without a provider.
int dvl_lobby_mods_label(const launcher_model* model, char* text, size_t size);

enum play_tooltip_kind {
    play_tooltip_bios_named,
    play_tooltip_bios_usable,
    play_tooltip_disc_unverified,
    play_tooltip_job_busy,
    play_tooltip_identity,
    play_tooltip_select,
};
// The hover text of a disabled PLAY, first that applies.
play_tooltip_kind dvl_play_tooltip(const launcher_model* model, char* text, size_t size);
