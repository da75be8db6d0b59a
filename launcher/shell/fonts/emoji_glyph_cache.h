// Colour emoji as glyphs of the launcher's font: each distinct sequence met
// in drawn text gets a private-use code point (U+E000 + its index; ImGui's
// characters are 16-bit) whose bitmap is copied into the font atlas. Texts go
// through emoji_encode_text before drawing and emoji_decode_text on the way
// back to the model.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct ImFont;
struct ImFontAtlas;
struct ImGuiInputTextCallbackData;

constexpr uint32_t emoji_first_glyph = 0xE000;
constexpr int emoji_glyph_limit = 1024;
constexpr size_t emoji_pixel_budget = 8u << 20;

struct emoji_glyph {
    std::string sequence;
    int32_t code_point = 0;
    int32_t width = 0, height = 0;
    std::string pixels;  // RGBA
    bool rasterised = false;
    int32_t atlas_rect = -1;
};

// The glyph's code point for the sequence, or 0 (no font built yet, the
// cache is full, or it could not be drawn at this size; not tried again
// before the next size change).
uint32_t emoji_glyph_for(const char* sequence, size_t length);
// Re-rasterises at a new size and gives every drawn glyph a rectangle in
// the font's atlas (font null: none).
void emoji_glyphs_rebuild(ImFont* font, float size);
// After the atlas is built: copies the glyph pixels into it and marks those
// glyphs as coloured (not tinted by the text colour).
void emoji_glyphs_copy_to_atlas(ImFontAtlas* atlas);
// A new glyph needs the atlas rebuilt.
bool emoji_fonts_dirty();
void emoji_fonts_clean();
// The cache's entries, for diagnostics and tests.
int emoji_glyph_count();
const emoji_glyph* emoji_glyph_at(int index);
// Empties the cache (the next font build starts from nothing).
void emoji_glyphs_clear();

// Text with each emoji sequence replaced by its glyph; private-use code
// points of the input are dropped so outside text cannot pose as glyphs.
void emoji_encode_text(const char* text, char* buffer, size_t size);
// Text with each glyph replaced by its sequence.
void emoji_decode_text(const char* text, char* buffer, size_t size);
// The text without private-use code points, for pages drawing outside text
// as it is.
void emoji_strip_private_use(const char* text, char* buffer, size_t size);
// An ImGui edit callback for name and chat fields: typed emoji become glyphs
// and the cursor stays after them.
int emoji_input_callback(ImGuiInputTextCallbackData* data);
