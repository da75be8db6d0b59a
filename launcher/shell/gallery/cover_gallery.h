// The game section's cover gallery: the pictures in the artwork folder named
// after the game's disc identifier, kept as textures, stepped through with
// arrows and opened large in a modal.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/shell/render/gl_texture.h"

struct launcher_model;

constexpr uint64_t cover_file_limit = 32u << 20;    // bytes per picture file
constexpr uint64_t cover_pixel_limit = 32u << 20;   // pixels of all kept pictures

struct cover_gallery_state {
    std::string key;  // the disc identifier the list belongs to
    std::vector<std::string> files;
    std::vector<gl_texture> textures;
    unsigned index = 0;
    bool enlarged = false;
};

// The one gallery (process-wide).
extern cover_gallery_state cover_gallery;

void draw_cover_gallery(launcher_model* model, float height, float width);
// Deletes every texture and forgets the list (the frame loop's teardown).
void cover_gallery_clear();
std::string artwork_folder(const launcher_model* model);
std::vector<std::string> list_cover_images(const std::string& folder, const std::string& name);
int cover_rank(const std::string& path);
bool cover_less(const std::string& a, const std::string& b);
bool safe_folder_name(const std::string& name);
