/*
 * Returns link addresses fixed at build time, each empty unless its macro is defined when
 * compiling. It draws a label as a clickable link only when setup_link_openable accepts the
 * address, and as plain text otherwise.
 */
#include "launcher/pages/setup/setup_links.h"

#include <imgui/imgui.h>

#include <cstring>

#include "launcher/imgui/imgui_compat.h"

#ifndef MOSSEL_TOOLCHAIN_PROJECT_URL
#define MOSSEL_TOOLCHAIN_PROJECT_URL ""
#endif
#ifndef MOSSEL_TOOLCHAIN_RELEASES_PAGE_URL
#define MOSSEL_TOOLCHAIN_RELEASES_PAGE_URL ""
#endif
#ifndef MOSSEL_DISC_TOOL_URL
#define MOSSEL_DISC_TOOL_URL ""
#endif

const char* setup_toolchain_project_url() { return MOSSEL_TOOLCHAIN_PROJECT_URL; }
const char* setup_toolchain_releases_url() { return MOSSEL_TOOLCHAIN_RELEASES_PAGE_URL; }
const char* setup_disc_tool_url() { return MOSSEL_DISC_TOOL_URL; }

bool setup_link_openable(const char* url) {
    if (!url) return false;
    // Nothing that a shell or an option parser could read as more than one word.
    for (const char* p = url; *p; ++p)
        if (static_cast<unsigned char>(*p) <= ' ') return false;
    return (std::strncmp(url, "http://", 7) == 0 && url[7]) || (std::strncmp(url, "https://", 8) == 0 && url[8]);
}

void setup_link(const char* text, const char* url) {
    if (!setup_link_openable(url)) {
        ImGui::TextUnformatted(text ? text : "");
        return;
    }
    // The tooltip is attached to the link item every frame, whether or not it was clicked this
    // frame.
    if (compat_text_link(text)) compat_open_in_shell(url);
    compat_set_item_tooltip(url);
}
