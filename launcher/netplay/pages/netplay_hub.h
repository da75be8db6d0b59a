// The netplay hub (view 8), the sign-in page (view 9) and the Player Name
// modal with its sign-in panel.
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_netplay_hub(launcher_model* model, const launcher_theme* theme);
bool draw_netplay_choice_card(const launcher_theme* theme, const char* id, const char* title, const char* text,
                              float width, int variant);
void draw_netplay_signin(launcher_model* model, const launcher_theme* theme);
bool draw_signin_panel(launcher_model* model, const launcher_theme* theme);
void draw_player_name_modal(launcher_model* model, const launcher_theme* theme);
void netplay_open_player_name(launcher_model* model);
// Sign-in is offered by this server.
bool netplay_signin_offered(const launcher_model* model);
// np_signin_state, 0 without the slot.
int netplay_signin_state(const launcher_model* model);
