// Opens a file, folder or web address with the desktop's default program.
#pragma once
#include <string>

// xdg-open with the target as its one argument, detached and not waited for.
// False with an empty *error when no opener is installed, with the reason
// when it could not start.
bool platform_open_in_desktop(const char* target, std::string* error = nullptr);
