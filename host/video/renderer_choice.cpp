/*
 * Builds a fixed-capacity list of renderer choices once: Auto and OpenGL first, then each SDL
 * render driver except the OpenGL ones, shown under display names, with names kept
 * null-terminated. The config maps to an index by its renderer string or, when that is empty, by
 * output_method. Applying an index writes the string back, sets output_method and, for plain SDL
 * drivers, sets the SDL render-driver hint.
 */
#include "host/video/renderer_choice.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "diagnostics/crash/crash_report.h"
#include "host/config/host_config.h"

namespace {

renderer_entry entries[renderer_list_capacity];
const char* names[renderer_list_capacity + 1];
int entry_count = 0;

const char* display_name_of(const char* driver) {
    static const struct {
        const char* id;
        const char* name;
    } known[] = {{"direct3d", "Direct3D 9"}, {"direct3d11", "Direct3D 11"},
                 {"direct3d12", "Direct3D 12"}, {"vulkan", "Vulkan"}, {"metal", "Metal"},
                 {"gpu", "SDL3_GPU"}, {"software", "Software"}};
    for (const auto& k : known)
        if (std::strcmp(k.id, driver) == 0) return k.name;
    // A driver not in the table shows its own id.
    return driver;
}

void add(const char* id, const char* name) {
    // Entries past capacity are dropped; ids and names are cut to fit their fields by snprintf.
    if (entry_count >= renderer_list_capacity) return;
    renderer_entry& e = entries[entry_count];
    std::snprintf(e.id, sizeof e.id, "%s", id);
    std::snprintf(e.name, sizeof e.name, "%s", name);
    names[entry_count] = e.name;
    ++entry_count;
}

}  // namespace

void renderer_list_init() {
    // A non-zero count means the list is already built, so every accessor can call this first.
    if (entry_count) return;
    add("auto", "Auto");
    add("opengl", "OpenGL");
    int drivers = SDL_GetNumRenderDrivers();
    for (int i = 0; i < drivers; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) != 0 || !info.name || !info.name[0]) continue;
        // The SDL OpenGL drivers are skipped; the list's own OpenGL entry (output_method 2) stands
        // for them.
        if (!std::strcmp(info.name, "opengl") || !std::strcmp(info.name, "opengles2") ||
            !std::strcmp(info.name, "opengles"))
            continue;
        add(info.name, display_name_of(info.name));
    }
    names[entry_count] = nullptr;
}

int renderer_list_count() {
    renderer_list_init();
    return entry_count;
}

const renderer_entry* renderer_list_entry(int index) {
    renderer_list_init();
    return (index >= 0 && index < entry_count) ? &entries[index] : nullptr;
}

const char* const* renderer_list_names() {
    renderer_list_init();
    return names;
}

int renderer_config_index() {
    renderer_list_init();
    // An empty renderer string is derived from output_method: 2 gives opengl, 1 gives software,
    // anything else gives auto.
    const char* id = g_config.renderer[0]                ? g_config.renderer
                     : g_config.output_method == 2 ? "opengl"
                     : g_config.output_method == 1 ? "software"
                                                   : "auto";
    for (int i = 0; i < entry_count; ++i)
        if (strcasecmp(entries[i].id, id) == 0) return i;
    // A non-auto id that matches no entry is reported and falls back to index 0, Auto.
    if (strcasecmp(id, "auto") != 0)
        std::fprintf(stderr, "[video] Renderer '%s' is not available in this build; using Auto\n", id);
    return 0;
}

void renderer_request_apply(int index) {
    const renderer_entry* entry = renderer_list_entry(index);
    // An out-of-range index falls back to entry 0, Auto.
    if (!entry) entry = renderer_list_entry(0);
    std::snprintf(g_config.renderer, sizeof g_config.renderer, "%s", entry->id);
    if (!std::strcmp(entry->id, "opengl")) {
        g_config.output_method = 2;
    } else if (!std::strcmp(entry->id, "software")) {
        g_config.output_method = 1;
    } else if (!std::strcmp(entry->id, "auto")) {
        // Auto picks output_method 2 when Mode 7 is enabled, else 0.
        g_config.output_method = g_config.mode7_enabled ? 2 : 0;
    } else {
        g_config.output_method = 0;
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, entry->id);
        breadcrumb_log("renderer request: %s ([Graphics] Renderer)", entry->id);
    }
}
