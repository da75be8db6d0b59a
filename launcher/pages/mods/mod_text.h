// Drawing provider texts: private-use characters stripped, never read as a
// format, colours taken from the theme.
#pragma once
#include <imgui/imgui.h>

#include <cstdint>

#include "launcher/shell/launcher_theme.h"
#include "mods/provider/mod_provider.h"

struct launcher_model;

ImVec4 mod_colour(const theme_colour& colour);
void mod_text(const char* text);
void mod_text(const char* text, const theme_colour& colour);
void mod_text_wrapped(const char* text);
void mod_text_wrapped(const char* text, const theme_colour& colour);
// A tooltip over the last item, wrapped at wrap_width when above 0.
void mod_tooltip(const char* text, float wrap_width = 0.0f);
// A link that opens url through the system opener; a url that is not
// http(s) draws as plain text. Failures of the opener are not reported.
void mod_link(const char* label, const char* url);
void draw_author_line(const char* author, const mod_author_link* links, int32_t link_count,
                      const launcher_theme* theme);
// "Source: " and the link, when the url is not empty.
void draw_source_line(const char* label, const char* url);
void mod_heading(const char* text, const launcher_theme* theme);
// Copies the text into mods_status.
void mods_status_set(launcher_model* model, const char* text);
// A selectable row of the given height (0: one line) showing one or two
// lines of provider text as written (its identity is the caller's ID
// scope, never the text). True when clicked.
bool mod_selectable(const char* line1, const char* line2, bool selected, float height,
                    const theme_colour* line2_colour = nullptr);
// Runs the BIOS check again when the launcher has a verifier (a mod may
// change what the game needs).
void mods_recheck_bios(launcher_model* model);
