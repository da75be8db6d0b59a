// The lobby browser's footer: Host Lobby, Network Settings, Refresh and the
// automatch or Join Direct action, folded into one Actions menu when the
// window is narrow.
#pragma once

struct launcher_model;
struct launcher_theme;

constexpr float lobby_footer_compact_below = 708.0f;

// What the automatch action shows this frame, from the provider's answers.
struct automatch_view {
    bool offered_fn;  // the provider has np_automatch_available
    bool available;
    bool queued;
    bool offer_pending;
    bool enabled;
    int waiting;
    int seconds;
    char label[64];
    const char* hover;
};
automatch_view dvl_automatch_view(const launcher_model* model);

// Draws the row at (x, row_top) in window coordinates, width wide, 46 high.
void dvl_draw_lobby_footer(launcher_model* model, const launcher_theme* theme, float x, float row_top, float width);
