// Where the launcher's font files are: the bundled file under assets/fonts
// beside the program, else the installed face of the exact family.
#pragma once
#include <string>

// The installed file of exactly that family (and style, when given), through
// fontconfig; "" when no such face is installed.
std::string installed_font_file(const char* family, const char* style = nullptr);
// asset_path(bundled) when that file exists, else installed_font_file(family).
std::string launcher_font_file(const char* bundled, const char* family);
