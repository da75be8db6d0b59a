// The player context menu (Ignore, Block, Report Message, the list) and the
// Ignored & Blocked and Report Message modals.
#pragma once

struct launcher_model;
struct launcher_theme;

// Opens on a right click of the previous item, in online mode only.
void draw_player_menu(launcher_model* model, const launcher_theme* theme, const char* account, const char* name,
                      const char* message_id);
void draw_moderation_list_modal(launcher_model* model, const launcher_theme* theme);
void draw_report_message_modal(launcher_model* model, const launcher_theme* theme);
// moderation_set, with a failed save reported on the status line.
void netplay_moderation_set(launcher_model* model, const char* account, const char* name, int kind);
// Sends the block list while connected when it changed.
void netplay_send_block_list(launcher_model* model);
