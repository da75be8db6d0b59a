/*
 * Draws the save section of the game page: an optional password row, then a battery-save row with
 * Import and Clear buttons and the result of the last import or clear. The password edit state
 * lives in file-scope statics that persist across frames. They are filled from
 * model->password_text on Edit and written back only on Save. ellipsize_right shortens the save
 * file name to fit beside the right-aligned buttons.
 */
#include "launcher/pages/saves/save_panel.h"

#include <imgui/imgui.h>

#include <cstdio>
#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/core/play/launch_readiness.h"
#include "launcher/core/saves/game_password.h"
#include "launcher/core/saves/save_file_actions.h"
#include "launcher/imgui/wrapped_text.h"
#include "launcher/pages/page_text.h"
#include "launcher/shell/pickers/picker_request.h"
#include "launcher/shell/widgets.h"
#include "launcher/shell/window/launcher_window.h"
#include "platform/files/regular_file.h"

namespace {

const char ellipsis[] = "\xE2\x80\xA6";
constexpr float button_w = 84.0f;
constexpr float button_h = 30.0f;

// The password edit, kept between frames until Save or Cancel.
bool password_editing = false;
// Shared by every model drawn, it holds the edit text until Save passes it to
// launcher_password_set.
char password_buffer[128];

// True for UTF-8 continuation bytes (10xxxxxx), so a cut never splits a multi-byte character.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

void draw_password_row(launcher_model* model, const launcher_theme* t) {
    const char* label = model->password_hint && model->password_hint[0]     ? model->password_hint
                        : model->password_label && model->password_label[0] ? model->password_label
                                                                            : dvl_tr("Password");
    ImGui::AlignTextToFramePadding();
    page_text(t->text_muted, label);
    ImGui::SameLine(0.0f, wide_gap(t));
    if (password_editing) {
        // Leaves room for the two 84-pixel buttons and their gaps, but never goes below 80 pixels.
        float width = ImGui::GetContentRegionAvail().x - 168.0f - 2.0f * small_gap(t);
        if (width < 80.0f) width = 80.0f;
        ImGui::SetNextItemWidth(width);
        ImGui::InputText("##pwedit", password_buffer, sizeof password_buffer);
        ImGui::SameLine(0.0f, small_gap(t));
        if (ImGui::Button(dvl_tr("Save"), ImVec2(button_w, button_h))) {
            launcher_password_set(model, password_buffer);
            password_editing = false;
        }
        ImGui::SameLine(0.0f, small_gap(t));
        // Cancel drops the edit, and the buffer is refilled from the model on the next Edit.
        if (ImGui::Button(dvl_tr("Cancel"), ImVec2(button_w, button_h))) password_editing = false;
        return;
    }
    if (model->password_text[0]) ImGui::TextUnformatted(model->password_text);
    else page_text(t->text_muted, dvl_tr("(Not set)"));
    ImGui::SameLine();
    // Pushes the Edit button to the right edge when there is room.
    const float room = ImGui::GetContentRegionAvail().x - button_w;
    if (room > 0.0f) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room);
    if (ImGui::Button(dvl_tr("Edit"), ImVec2(button_w, button_h))) {
        text_copy(password_buffer, sizeof password_buffer, model->password_text);
        password_editing = true;
    }
}

// What the last Import or Clear came to, under the row in at most two
// lines' room (the game section keeps that room below the row always), so
// that the line moves nothing; a longer one scrolls inside its room.
void draw_result_line(launcher_model* model, const launcher_theme* t) {
    if (!model->save_told[0]) return;
    // The child is as tall as the wrapped text, up to two lines. With 16-pixel lines, three lines
    // (48) get a 32-pixel child that scrolls.
    const float lines = text_wrapped_height(model->save_told, ImGui::GetContentRegionAvail().x);
    const float room = 2.0f * ImGui::GetTextLineHeight();
    ImGui::BeginChild("save_told", ImVec2(0.0f, lines < room ? lines : room), false, ImGuiWindowFlags_NoBackground);
    page_text_wrapped(model->save_told_warns ? t->warn : t->text_muted, model->save_told);
    ImGui::EndChild();
}

void draw_battery_row(launcher_model* model, const launcher_theme* t) {
    // A file the launcher refuses to start has no battery file (the host
    // names none for it): both buttons stay disabled.
    const bool refused = model->battery_files && launcher_file_refused(model);
    // A refused file, or a save file that does not open, counts as no save, which disables Clear.
    const bool exists = !refused && platform_regular_file_opens(model->save_path);
    const float row_x = ImGui::GetCursorPosX();
    ImGui::AlignTextToFramePadding();
    page_text(t->text_muted, dvl_tr("Save"));
    ImGui::SameLine(row_x + 76.0f);
    const float buttons = 168.0f + small_gap(t);
    if (exists) {
        char name[127];
        text_copy(name, sizeof name, page_file_name(model->save_path));
        // The name gets the width left after the two buttons, their gap and a column gap.
        const float room = ImGui::GetContentRegionAvail().x - small_gap(t) - 168.0f - column_gap(t);
        char shortened[160];
        ImGui::TextUnformatted(ellipsize_right(name, room, shortened, sizeof shortened));
    } else if (refused) {
        page_text(t->text_muted, dvl_tr("no save file"));
    } else {
        page_text(t->text_muted, dvl_tr("no save yet"));
    }
    ImGui::SameLine();
    // buttons is Import and Clear (84 each) plus the gap between them, and the remaining width
    // pushes them to the right edge.
    const float room = ImGui::GetContentRegionAvail().x - buttons;
    if (room > 0.0f) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room);
    // A game file without battery RAM (or none selected) has no file to import into.
    const bool importable = !refused && model->save_path && model->save_path[0];
    ImGui::BeginDisabled(!importable);
    if (ImGui::Button(dvl_tr("Import"), ImVec2(button_w, button_h)) && importable)
        request_open_file(model, "Import SRAM save", {"*.srm", "*.sav"}, "Battery save (.srm .sav)",
                          [model](const char* path) {
                              if (path) launcher_save_import(model, path);
                          });
    ImGui::EndDisabled();
    ImGui::SameLine(0.0f, small_gap(t));
    ImGui::BeginDisabled(!exists);
    if (ImGui::Button(dvl_tr("Clear"), ImVec2(button_w, button_h)) && exists) launcher_save_delete(model);
    ImGui::EndDisabled();
    draw_result_line(model, t);
}

}  // namespace

const char* ellipsize_right(const char* text, float width, char* buffer, size_t size) {
    if (!text) text = "";
    // Text that fits is returned as it is, without touching the buffer.
    if (ImGui::CalcTextSize(text).x <= width) return text;
    // A buffer too small for the ellipsis and its terminator also gets the text back unshortened.
    if (!buffer || size < sizeof ellipsis) return text;
    const float mark = ImGui::CalcTextSize(ellipsis).x;
    // Grow the prefix one whole character at a time while it still fits.
    size_t keep = 0;
    for (size_t end = 0; text[end];) {
        size_t next = end + 1;
        while (text[next] && is_continuation(text[next])) ++next;
        // Stops at the first character that would overflow the buffer or the width. sizeof
        // ellipsis is 4 with its terminator, so a 160-byte buffer keeps at most 156 bytes of text.
        if (next + sizeof ellipsis > size || ImGui::CalcTextSize(text, text + next).x + mark > width) break;
        keep = next;
        end = next;
    }
    // When not even one character fits, the result is the ellipsis alone.
    std::memcpy(buffer, text, keep);
    std::memcpy(buffer + keep, ellipsis, sizeof ellipsis);
    return buffer;
}

void draw_save_panel(launcher_model* model, const launcher_theme* theme) {
    if (!model) return;
    const launcher_theme* t = page_theme(theme);
    const bool password = model->password_text_path || model->password_save_path;
    if (password) {
        draw_password_row(model, t);
        // Without a save path the panel ends after the password row, with no gap.
        if (!model->has_save_path) return;
        page_gap(4.0f);
    }
    if (model->has_save_path) draw_battery_row(model, t);
}
