// Calls the launcher uses that the installed Dear ImGui (1.86) does not have
// under these names, written over what it does have.
#pragma once
#include <imgui/imgui.h>

// The keyboard and gamepad navigation cursor's colour slot.
constexpr ImGuiCol compat_col_nav_cursor = ImGuiCol_NavHighlight;

// Checks that the library's structures match its headers.
bool compat_check_version();

// The colour of text links (set with the theme).
void compat_set_text_link_colour(const ImVec4& colour);
ImVec4 compat_text_link_colour();

// A child whose height follows its content: the content height of the last
// frame (a small height on the first). Always pair with compat_end_child_auto.
bool compat_begin_child_auto(const char* id, float width, bool border);
void compat_end_child_auto();
// A tooltip over the last item while it is hovered, disabled items included.
// The text is shown as it is, never read as a format.
void compat_set_item_tooltip(const char* text);
// Text drawn as a link; true when clicked.
bool compat_text_link(const char* label);
// A separator with a label at its left.
void compat_separator_text(const char* label);
// Moves keyboard and gamepad focus to the item just drawn (any item, not
// only text fields) and shows the navigation cursor on it.
void compat_focus_last_item();
// Whether the keyboard and gamepad navigation cursor is shown now.
bool compat_nav_cursor_visible();
// Keep the navigation cursor visible even after mouse use (QMT_NAV_ALWAYS).
void compat_set_nav_always(bool always);
void compat_nav_cursor_keep_visible();
// Opens a web address or file in the desktop's handler (xdg-open, as an
// argument vector); false when it could not be started.
bool compat_open_in_shell(const char* target);
