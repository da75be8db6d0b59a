/*
 * Shows the covers for the model's disc identifier and lets the player step through them and
 * enlarge one. draw_cover_gallery reloads whenever the identifier differs from the cached key.
 * load_for_key lists matching files through list_cover_images, loads them as textures under a
 * total pixel budget, and keeps them in the process-wide cover_gallery. Paging and the enlarged
 * modal change only its index and flag, and cover_gallery_clear deletes the textures and resets
 * it.
 */
#include "launcher/shell/gallery/cover_gallery.h"

#include <imgui/imgui.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "launcher/core/launcher_model.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/shell/frame/frame_loop.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/widgets.h"
#include "launcher/shell/window/launcher_window.h"

namespace fs = std::filesystem;

cover_gallery_state cover_gallery;

namespace {

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

void muted_wrapped(const char* text) {
    // Outside a running frame loop active_theme is null, so a fixed grey is used.
    const theme_colour& c = active_theme ? active_theme->text_muted : theme_colour{0.6f, 0.6f, 0.6f, 1.0f};
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(c.r, c.g, c.b, c.a));
    // Passing the text through "%s" keeps a percent sign in it from being read as a format.
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

void load_for_key(const launcher_model* model, const std::string& key) {
    cover_gallery_clear();
    // The key is recorded before loading, so a folder that yields no pictures is not rescanned
    // every frame.
    cover_gallery.key = key;
    cover_gallery.files = list_cover_images(artwork_folder(model), key);
    uint64_t pixels = 0;
    for (const std::string& file : cover_gallery.files) {
        gl_texture texture = texture_load(file.c_str());
        if (!texture.id) continue;
        const uint64_t size = uint64_t(texture.width) * uint64_t(texture.height);
        // The budget counts pictures in sorted order, so fronts are kept first: two 4096 by 4096
        // pictures (16,777,216 pixels each) reach the 33,554,432 limit exactly, and a third is
        // deleted, though a smaller later one can still fit.
        if (pixels + size > cover_pixel_limit) {
            texture_delete(&texture);
            continue;
        }
        pixels += size;
        cover_gallery.textures.push_back(texture);
    }
}

void draw_enlarged(const gl_texture& picture) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The size is set only on the frame the popup opens, 80% by 85% of the display, and is not set
    // again while it stays open.
    if (cover_gallery.enlarged && !ImGui::IsPopupOpen("Cover gallery")) {
        ImGui::SetNextWindowSize(ImVec2(display.x * 0.8f, display.y * 0.85f));
        ImGui::OpenPopup("Cover gallery");
    }
    bool open = true;
    // Once the popup is closed by any route this returns false, which clears the flag so the modal
    // is not reopened.
    if (!ImGui::BeginPopupModal("Cover gallery", &open, ImGuiWindowFlags_NoSavedSettings)) {
        cover_gallery.enlarged = false;
        return;
    }
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // Two frame heights are kept free under the picture for the Close button row.
    const float reserve = 2.0f * ImGui::GetFrameHeightWithSpacing();
    draw_texture_button(picture, avail.x, std::max(1.0f, avail.y - reserve), "##large_cover");
    if (ImGui::Button(dvl_tr("Close")) || !open) {
        cover_gallery.enlarged = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

}  // namespace

bool safe_folder_name(const std::string& name) {
    // Only letters, digits, '-', '.' and '_' are allowed, at most 64 of them, with no leading dot,
    // so the name cannot hold a separator or be "." or "..".
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

int cover_rank(const std::string& path) {
    // Only the lower-cased file name counts, and the first word found decides, so "Back_Front.png"
    // ranks 0.
    const std::string name = lower(fs::path(path).filename().string());
    if (name.find("front") != std::string::npos) return 0;
    if (name.find("back") != std::string::npos) return 1;
    if (name.find("disc") != std::string::npos) return 2;
    return 3;
}

bool cover_less(const std::string& a, const std::string& b) {
    const int ra = cover_rank(a), rb = cover_rank(b);
    return ra != rb ? ra < rb : a < b;
}

std::vector<std::string> list_cover_images(const std::string& folder, const std::string& name) {
    std::vector<std::string> files;
    if (!safe_folder_name(name)) return files;
    std::error_code ec;
    fs::directory_iterator it((fs::path(folder) / name).lexically_normal(), fs::directory_options::skip_permission_denied,
                              ec);
    // Any error opening or advancing the folder gives an empty list, never a partial one.
    if (ec) return {};
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return {};
        std::error_code entry_error;
        // Links are left out: the gallery shows only the folder's own files.
        if (!fs::is_regular_file(it->symlink_status(entry_error)) || entry_error) continue;
        const std::string extension = lower(it->path().extension().string());
        if (extension != ".png" && extension != ".jpg" && extension != ".jpeg" && extension != ".tga") continue;
        const uintmax_t size = fs::file_size(it->path(), entry_error);
        if (entry_error || size > cover_file_limit) continue;
        files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end(), cover_less);
    return files;
}

std::string artwork_folder(const launcher_model* model) {
    if (model && model->assets_dir && model->assets_dir[0]) return model->assets_dir;
    std::string base = fs::path(asset_path("")).lexically_normal().string();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/artwork";
}

void cover_gallery_clear() {
    // The GL textures are deleted first, because resetting the state alone would only drop their
    // handles.
    for (gl_texture& texture : cover_gallery.textures) texture_delete(&texture);
    cover_gallery = cover_gallery_state{};
}

void draw_cover_gallery(launcher_model* model, float height, float width) {
    const std::string key = model ? model->disc_serial : "";
    if (key != cover_gallery.key) load_for_key(model, key);
    const unsigned count = unsigned(cover_gallery.textures.size());
    // A reload with fewer textures can leave a stale index, which falls back to the first picture.
    if (cover_gallery.index >= count) cover_gallery.index = 0;
    gl_texture picture{};
    if (count) picture = cover_gallery.textures[cover_gallery.index];
    else if (launcher_pics.cover.id) picture = launcher_pics.cover;
    else {
        draw_cover_image(gl_texture{0, 0, 0}, height, width);
        muted_wrapped(dvl_tr("No readable cover images in this folder."));
        return;
    }
    const float frame = ImGui::GetFrameHeight();
    // With two or more pictures, each side keeps room for an arrow button plus 4 px.
    const float margin = count >= 2 ? frame + 4.0f : 0.0f;
    const ImVec2 origin = ImGui::GetCursorPos();
    ImGui::SetCursorPos(ImVec2(origin.x + margin, origin.y));
    if (draw_texture_button(picture, std::max(1.0f, width - 2.0f * margin), height, "##enlarge_cover")) {
        cover_gallery.enlarged = true;
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", dvl_tr("Click to enlarge"));
    const ImVec2 after = ImGui::GetCursorPos();
    if (count >= 2) {
        const float arrow_y = origin.y + (height - frame) * 0.5f;
        ImGui::SetCursorPos(ImVec2(origin.x, arrow_y));
        if (ImGui::ArrowButton("##cover_previous", ImGuiDir_Left))
            cover_gallery.index = (cover_gallery.index + count - 1) % count;
        ImGui::SetCursorPos(ImVec2(origin.x + width - frame, arrow_y));
        if (ImGui::ArrowButton("##cover_next", ImGuiDir_Right)) cover_gallery.index = (cover_gallery.index + 1) % count;
        ImGui::SetCursorPos(after);
        char counter[32];
        std::snprintf(counter, sizeof counter, "%u / %u", cover_gallery.index + 1, count);
        muted_wrapped(counter);
    }
    if (cover_gallery.enlarged) draw_enlarged(picture);
}
