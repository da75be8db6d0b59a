/*
 * Gives each distinct emoji sequence found in text a private-use code point and keeps its colour
 * bitmap, so the UI font can draw the sequence as one glyph. emoji_glyph_for fills the single
 * file-wide cache lazily and sets the dirty flag. emoji_glyphs_rebuild re-rasterises entries when
 * the size changes and reserves atlas rectangles; after the atlas is built,
 * emoji_glyphs_copy_to_atlas writes the pixels into them. Entry i's code point is
 * emoji_first_glyph + i, so decoding can find a sequence from its code point alone.
 */
#include "launcher/shell/fonts/emoji_glyph_cache.h"

#include <imgui/imgui.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "launcher/shell/fonts/emoji_rasterizer.h"
#include "launcher/shell/fonts/emoji_sequences.h"
#include "launcher/shell/fonts/private_use.h"
#include "launcher/shell/pickers/picker_request.h"

namespace {

// entries and index stay in step: index maps a sequence to its position in entries, and that
// position fixes the entry's code point.
struct glyph_cache {
    std::vector<emoji_glyph> entries;
    std::unordered_map<std::string, int> index;
    int glyph_size = 0;  // 0 before the first font build
    // No new entry is added once this reaches emoji_pixel_budget; a size change recounts it from
    // zero.
    size_t total = 0;    // bytes of pixels held
    ImFont* font = nullptr;
    // Set when a new glyph is rasterised; only emoji_fonts_clean clears it.
    bool dirty = false;
};

glyph_cache cache;

// Byte size of the input callback's scratch buffers, terminator included.
constexpr size_t edit_text_size = 1024;

// Draws at the cache's current glyph_size and copies the malloc'd bitmap into the entry's own
// string before freeing it. On failure the entry stays unrasterised and total is unchanged.
bool rasterise(emoji_glyph* entry) {
    emoji_bitmap bitmap;
    if (!emoji_rasterize(entry->sequence.data(), entry->sequence.size(), cache.glyph_size, &bitmap)) return false;
    entry->width = bitmap.width;
    entry->height = bitmap.height;
    entry->pixels.assign(reinterpret_cast<const char*>(bitmap.pixels), size_t(bitmap.width) * size_t(bitmap.height) * 4);
    entry->rasterised = true;
    cache.total += entry->pixels.size();
    emoji_bitmap_free(&bitmap);
    return true;
}

// Appends text[from, to) character by character; an invalid byte is copied
// as it is. False when the next character does not fit (the output then
// ends before it).
bool copy_characters(const char* text, size_t from, size_t to, char* out, size_t* at, size_t capacity) {
    // utf8_decode returns at least 1 for non-empty input, even for a bad byte, so i always
    // advances and the loop ends.
    size_t i = from;
    while (i < to) {
        uint32_t c = 0;
        const int n = utf8_decode(text + i, to - i, &c);
        // Checked before copying, so a multi-byte character is never split; *at stays after the
        // last whole character.
        if (*at + size_t(n) > capacity) return false;
        std::memcpy(out + *at, text + i, size_t(n));
        *at += size_t(n);
        i += size_t(n);
    }
    return true;
}

}  // namespace

uint32_t emoji_glyph_for(const char* sequence, size_t length) {
    // glyph_size is 0 until emoji_glyphs_rebuild has run, and nothing can be rasterised at size 0.
    if (cache.glyph_size == 0 || !sequence || length == 0) return 0;
    std::string key(sequence, length);
    const auto found = cache.index.find(key);
    if (found != cache.index.end()) {
        const emoji_glyph& entry = cache.entries[size_t(found->second)];
        // A sequence that failed to draw keeps its entry and returns 0 here, so it is not drawn
        // again until the size changes.
        return entry.rasterised ? uint32_t(entry.code_point) : 0;
    }
    // When the cache is full the sequence gets no entry, and the encoder copies it as plain text.
    // With 1024 entries, code points run from U+E000 to U+E3FF, inside ImGui's 16-bit range.
    if (cache.entries.size() >= size_t(emoji_glyph_limit) || cache.total >= emoji_pixel_budget) return 0;
    const int index = int(cache.entries.size());
    emoji_glyph entry;
    entry.sequence = std::move(key);
    entry.code_point = int32_t(emoji_first_glyph + uint32_t(index));
    if (rasterise(&entry)) cache.dirty = true;  // the atlas needs the new glyph
    // Recorded even when rasterising failed, which is what stops retries.
    cache.index.emplace(entry.sequence, index);
    cache.entries.push_back(std::move(entry));
    const emoji_glyph& added = cache.entries.back();
    return added.rasterised ? uint32_t(added.code_point) : 0;
}

void emoji_glyphs_rebuild(ImFont* font, float size) {
    cache.font = font;
    // Rounds to whole pixels: 18.4 gives 18 and 18.5 gives 19.
    const int glyph_size = int(size + 0.5f);
    if (glyph_size != cache.glyph_size) {
        cache.glyph_size = glyph_size;
        // Every entry is redrawn below from nothing, so the byte count restarts; entries reached
        // after the budget fills stay unrasterised.
        cache.total = 0;
        for (emoji_glyph& entry : cache.entries) {
            entry.rasterised = false;
            entry.pixels.clear();
            entry.width = entry.height = 0;
            if (cache.total < emoji_pixel_budget) rasterise(&entry);
        }
    }
    ImFontAtlas* atlas = font ? ImGui::GetIO().Fonts : nullptr;
    for (emoji_glyph& entry : cache.entries) {
        // Rectangle indices belong to one atlas build, so all are dropped first; with a null font
        // no entry gets one, and copy_to_atlas skips every entry.
        entry.atlas_rect = -1;
        if (!font || !entry.rasterised) continue;
        // The advance is the bitmap width plus one pixel of spacing. The y offset centres the
        // bitmap on the line: an 18-pixel bitmap at size 18.4 sits 0.2 pixels down.
        entry.atlas_rect = atlas->AddCustomRectFontGlyph(font, ImWchar(entry.code_point), entry.width, entry.height,
                                                         float(entry.width + 1),
                                                         ImVec2(0.0f, (size - float(entry.height)) * 0.5f));
    }
}

void emoji_glyphs_copy_to_atlas(ImFontAtlas* atlas) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    for (const emoji_glyph& entry : cache.entries) {
        if (!entry.rasterised || entry.atlas_rect < 0) continue;
        // The atlas texture is fetched once, and only if some glyph has a rectangle.
        if (!pixels) atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
        const ImFontAtlasCustomRect* rect = atlas->GetCustomRectByIndex(entry.atlas_rect);
        if (!rect || !pixels) continue;
        // Clipped to the smaller of bitmap and rectangle so a copy never runs past the rectangle.
        const int rows = std::min(entry.height, int(rect->Height));
        const int columns = std::min(entry.width, int(rect->Width));
        for (int y = 0; y < rows; ++y)
            std::memcpy(pixels + (size_t(rect->Y + y) * size_t(width) + rect->X) * 4,
                        entry.pixels.data() + size_t(y) * size_t(entry.width) * 4, size_t(columns) * 4);
        // Drawn in their own colours, not tinted by the text colour.
        if (cache.font)
            if (const ImFontGlyph* glyph = cache.font->FindGlyphNoFallback(ImWchar(entry.code_point)))
                const_cast<ImFontGlyph*>(glyph)->Colored = 1;
    }
}

bool emoji_fonts_dirty() { return cache.dirty; }
void emoji_fonts_clean() { cache.dirty = false; }
int emoji_glyph_count() { return int(cache.entries.size()); }
const emoji_glyph* emoji_glyph_at(int index) {
    return index >= 0 && index < int(cache.entries.size()) ? &cache.entries[size_t(index)] : nullptr;
}
// Also drops the font pointer and the size, so emoji_glyph_for returns 0 until the next rebuild.
void emoji_glyphs_clear() { cache = glyph_cache{}; }

void emoji_encode_text(const char* text, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    size_t at = 0;
    // One byte is kept for the terminator, which is written even when the loop stops early.
    const size_t capacity = size - 1;
    // Private-use characters are removed first, so every glyph code point in the output comes from
    // this cache.
    const std::string clean = strip_private_use(text);
    text = clean.c_str();
    const size_t length = clean.size();
    size_t i = 0;
    while (i < length) {
        size_t start = 0, sequence_length = 0;
        const bool hit = emoji_find_next(text, length, i, &start, &sequence_length);
        // Copies the text before the match, or all the rest when there is none. A piece that does
        // not fit ends the output at its last whole character.
        if (!copy_characters(text, i, hit ? start : length, buffer, &at, capacity) || !hit) break;
        if (const uint32_t glyph = emoji_glyph_for(text + start, sequence_length)) {
            char encoded[4];
            const int n = utf8_encode(glyph, encoded);
            // A four-byte emoji becomes a three-byte glyph here, for example U+E000.
            if (at + size_t(n) > capacity) break;
            std::memcpy(buffer + at, encoded, size_t(n));
            at += size_t(n);
        } else if (!copy_characters(text, start, start + sequence_length, buffer, &at, capacity)) {
            break;
        }
        i = start + sequence_length;
    }
    buffer[at] = '\0';
}

void emoji_decode_text(const char* text, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    size_t at = 0;
    const size_t capacity = size - 1;
    const size_t length = text ? std::strlen(text) : 0;
    for (size_t i = 0; i < length;) {
        uint32_t c = 0;
        const int n = utf8_decode(text + i, length - i, &c);
        // utf8_decode returns 1 for both ASCII and a bad byte; a bad byte is copied as that single
        // byte and never looked up.
        const bool invalid = n == 1 && static_cast<unsigned char>(text[i]) >= 0x80;
        const char* piece = text + i;
        size_t piece_length = size_t(n);
        // Only code points that have a cache entry are replaced; other private-use characters pass
        // through.
        if (!invalid && c >= emoji_first_glyph && c < emoji_first_glyph + cache.entries.size()) {
            const std::string& sequence = cache.entries[c - emoji_first_glyph].sequence;
            piece = sequence.data();
            piece_length = sequence.size();
        }
        // Stops before a piece that would not fit, so no sequence is cut.
        if (at + piece_length > capacity) break;
        std::memcpy(buffer + at, piece, piece_length);
        at += piece_length;
        i += size_t(n);
    }
    buffer[at] = '\0';
}

void emoji_strip_private_use(const char* text, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    size_t at = 0;
    const std::string clean = strip_private_use(text);
    copy_characters(clean.c_str(), 0, clean.size(), buffer, &at, size - 1);
    buffer[at] = '\0';
}

int emoji_input_callback(ImGuiInputTextCallbackData* data) {
    // Returns 0 in every case; only edit events change the buffer.
    if (!data || data->EventFlag != ImGuiInputTextFlags_CallbackEdit) return 0;
    char decoded[edit_text_size], encoded[edit_text_size];
    emoji_decode_text(data->Buf, decoded, sizeof decoded);
    emoji_encode_text(decoded, encoded, sizeof encoded);
    const int encoded_length = int(std::strlen(encoded));
    // Nothing is done when re-encoding changes nothing, or when the result would not fit the
    // field's buffer.
    if (std::strcmp(encoded, data->Buf) == 0 || encoded_length >= data->BufSize) return 0;
    // Capped at edit_text_size - 1 so the prefix and its terminator fit.
    const int cursor = std::clamp(data->CursorPos, 0, std::min(data->BufTextLen, int(edit_text_size) - 1));
    char prefix[edit_text_size];
    std::memcpy(prefix, data->Buf, size_t(cursor));
    prefix[cursor] = '\0';
    // Re-encoding only the text before the cursor gives the cursor's new byte offset. With "a"
    // plus a four-byte emoji before cursor 5, the emoji becomes a three-byte glyph and the cursor
    // moves to 4.
    emoji_decode_text(prefix, decoded, sizeof decoded);
    emoji_encode_text(decoded, prefix, sizeof prefix);
    // The whole text is replaced, and the selection collapses onto the cursor.
    data->DeleteChars(0, data->BufTextLen);
    data->InsertChars(0, encoded);
    data->CursorPos = data->SelectionStart = data->SelectionEnd = int(std::strlen(prefix));
    return 0;
}
