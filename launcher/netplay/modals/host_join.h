// Hosting a room (Host Lobby), joining a locked lobby (Join Lobby) and
// joining a LAN or direct address (Join Direct).
#pragma once

struct launcher_model;
struct launcher_theme;

void netplay_host_lobby_action(launcher_model* model);
void draw_host_lobby_modal(launcher_model* model, const launcher_theme* theme);
void draw_join_lobby_modal(launcher_model* model, const launcher_theme* theme);
void draw_join_direct_modal(launcher_model* model, const launcher_theme* theme);
// Presses "Create Lobby" without the modal (the modal's own press).
void netplay_create_lobby(launcher_model* model);
