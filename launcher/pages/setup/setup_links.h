// Web links of the setup wizard. The addresses are build settings, empty by
// default; an empty or non-web address draws the text plainly.
#pragma once

const char* setup_toolchain_project_url();
const char* setup_toolchain_releases_url();
const char* setup_disc_tool_url();
// The text as a link that opens an http(s) address through the desktop's
// opener and shows it on hover; plain text otherwise.
void setup_link(const char* text, const char* url);
// Whether the address may be opened: http:// or https:// only.
bool setup_link_openable(const char* url);
