// The video section's "Shader" row: GLSL presets found directly in
// "assets/shaders" beside the program, any other shader file through a
// picker, the preset folder opened in the file browser, and clearing.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

struct launcher_model;
struct launcher_theme;

struct shader_preset_entry {
    std::string name;  // shown
    std::string path;  // as found in the folder
};

void draw_shader_row(launcher_model* model, const launcher_theme* theme, float label_x);

// Rebuilds the preset list from the preset folder; the list, sorted by name.
const std::vector<shader_preset_entry>& shader_presets_refresh();
// The entries of folder (not its subfolders) that are presets.
std::vector<shader_preset_entry> shader_presets_scan(const std::filesystem::path& folder);
// "crt-easy_mode.glslp" -> "Crt Easy Mode".
std::string shader_preset_name(const std::string& relative_path);
bool shader_is_preset_ext(const std::filesystem::path& path);
bool shader_preset_matches(const std::string& preset_path, const char* stored_path);
// Some component begins with '_' or '.'.
bool shader_path_hidden(const std::filesystem::path& relative_path);
// The text stored for a chosen preset: relative to the preset folder under
// "assets/shaders" for the Super Nintendo console, else to the working
// directory; the listed path when either cannot be made canonical.
std::string shader_preset_stored_path(const std::string& preset_path, const char* console_name);

// The folder "assets/shaders" hangs from (the program's folder unless set
// otherwise, e.g. by a host keeping its assets elsewhere).
void shader_presets_set_base(const std::filesystem::path& base);
std::filesystem::path shader_preset_folder();
