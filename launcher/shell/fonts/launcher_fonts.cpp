/*
 * Builds the launcher's ImGui font atlas. Each face file is read whole, opened once by FreeType as
 * a trial that must give an SFNT face, and then handed to the atlas in ImGui-allocated memory; a
 * face that fails is skipped and never added. The main Latin face is added first so the Japanese
 * and symbol faces can merge into it. The emoji cache is rebuilt against that face before the
 * atlas is built and copied into it afterwards. Glyphs are rasterised at the theme size times the
 * display scale and drawn back at 1/scale.
 */
#include "launcher/shell/fonts/launcher_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui/imgui.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "launcher/shell/fonts/emoji_glyph_cache.h"
#include "launcher/shell/fonts/emoji_rasterizer.h"
#include "launcher/shell/fonts/font_lookup.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/render/imgui_gl_renderer.h"
#include "platform/files/regular_file.h"

namespace {

// 64 MiB, passed as the size limit when a face file is opened.
constexpr uint64_t font_file_limit = 64u << 20;

// Zero-terminated lists of inclusive code point pairs, as ImGui reads them; the Latin face covers
// U+0020..U+00FF plus the dashes and quotes at U+2010..U+2027.
const ImWchar latin_ranges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0};
const ImWchar symbol_ranges[] = {0x2000, 0x206F, 0x2190, 0x21FF, 0x2300, 0x23FF, 0x2460, 0x24FF, 0x25A0, 0x25FF,
                                 0x2600, 0x26FF, 0x2700, 0x27BF, 0x2B00, 0x2BFF, 0};

// The file's bytes in ImGui's allocator (the atlas frees them), when
// FreeType reads them as a font; null otherwise, so that a missing or broken
// file never reaches the atlas.
void* load_font_file(const std::string& path, int* size) {
    if (path.empty()) return nullptr;
    std::FILE* file = platform_open_regular_file(path.c_str(), font_file_limit);
    if (!file) return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool usable = false;
    // The trial face and the library are both released before the copy below, so FreeType only
    // borrows the vector here.
    if (!bytes.empty() && FT_Init_FreeType(&library) == 0) {
        usable = FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) == 0 &&
                 FT_IS_SFNT(face);
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    if (!usable) return nullptr;
    void* data = ImGui::MemAlloc(bytes.size());
    std::memcpy(data, bytes.data(), bytes.size());
    *size = int(bytes.size());
    return data;
}

ImFont* add_face(const std::string& path, float pixels, bool merge, bool snap, const ImWchar* ranges) {
    int size = 0;
    void* data = load_font_file(path, &size);
    if (!data) return nullptr;
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 2;
    // With merge set, the glyphs join the font added before instead of forming a new one; only the
    // symbol face also snaps glyph advances to whole pixels.
    config.MergeMode = merge;
    config.PixelSnapH = snap;
    return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(data, size, pixels, &config, ranges);
}

}  // namespace

launcher_font_paths launcher_default_font_paths() {
    launcher_font_paths paths;
    paths.main = launcher_font_file("assets/fonts/LatoLatin-Regular.ttf", "Lato");
    paths.japanese = launcher_font_file("assets/fonts/NotoSansJP-Subset.ttf", "Noto Sans CJK JP");
    paths.symbols = launcher_font_file("assets/fonts/NotoSansSymbols2-Regular.ttf", "Noto Sans Symbols2");
    return paths;
}

void dvl_build_fonts_and_style(const launcher_theme* theme, float ui_scale, const launcher_font_paths& paths) {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    // Faces are rasterised at the display's scale and drawn at logical size.
    const float scale = ui_scale > 0.0f ? ui_scale : 1.0f;
    const float pixels = theme->layout_size[7] * scale;
    ImFont* main = add_face(paths.main, pixels, false, false, latin_ranges);
    // Without a usable main face, ImGui's built-in font takes its place at the same pixel size, so
    // the merges below still have a font to join.
    if (!main) {
        ImFontConfig config;
        config.SizePixels = pixels;
        main = io.Fonts->AddFontDefault(&config);
    }
    add_face(paths.japanese, pixels, true, false, io.Fonts->GetGlyphRangesJapanese());
    add_face(paths.symbols, pixels, true, true, symbol_ranges);
    // The emoji steps bracket Build: the cache is rebuilt for main at this pixel size before
    // packing, and is copied into the packed atlas afterwards.
    emoji_glyphs_rebuild(main, pixels);
    io.Fonts->Build();
    emoji_glyphs_copy_to_atlas(io.Fonts);
    emoji_fonts_clean();
    emoji_backend_summary_once();
    // Example: a layout_size[7] of 16 at scale 1.5 rasterises at 24 pixels, and a global scale of
    // 1/1.5 draws the text at 16 logical pixels.
    io.FontGlobalScale = 1.0f / scale;
    imgui_gl_invalidate_fonts();
    launcher_apply_style(theme);
}

void dvl_build_fonts_and_style(const launcher_theme* theme, float ui_scale) {
    // A static local, so the path lookup runs on the first call and later rebuilds, such as after
    // a scale change, reuse it.
    static const launcher_font_paths paths = launcher_default_font_paths();
    dvl_build_fonts_and_style(theme, ui_scale, paths);
}
