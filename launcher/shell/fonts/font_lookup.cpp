/*
 * Finds font files. installed_font_file asks fontconfig for the best face for a family and
 * optional style, and takes its file only when the matched family equals the request byte for
 * byte. launcher_font_file prefers the bundled asset when it opens as a regular file, and
 * otherwise falls back to that lookup.
 */
#include "launcher/shell/fonts/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>

#include "launcher/shell/window/launcher_window.h"
#include "platform/files/regular_file.h"

std::string installed_font_file(const char* family, const char* style) {
    // An empty family, or a fontconfig that fails to initialise, gives "" before any pattern is
    // built.
    if (!family || !family[0] || !FcInit()) return "";
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (style) FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
    // Config substitution and then default substitution complete the pattern, so the match is
    // ranked as fontconfig would rank it for any client.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    // The query pattern is freed right away; only match is used from here on.
    FcPatternDestroy(pattern);
    std::string file;
    if (match) {
        // fontconfig always answers with some face; only the family asked for counts.
        FcChar8* found_family = nullptr;
        FcChar8* found_file = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &found_family) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &found_file) == FcResultMatch &&
            std::strcmp(reinterpret_cast<const char*>(found_family), family) == 0)
            file = reinterpret_cast<const char*>(found_file);
        FcPatternDestroy(match);
    }
    return file;
}

std::string launcher_font_file(const char* bundled, const char* family) {
    const std::string path = asset_path(bundled);
    if (platform_regular_file_opens(path.c_str())) return path;
    return installed_font_file(family);
}
