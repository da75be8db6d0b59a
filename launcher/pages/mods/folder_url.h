// Turning a chosen resource folder into a file:// address for the system's
// file browser.
#pragma once
#include <string>

// False with *error set when the path is empty, cannot be made absolute or
// is not an existing folder.
bool folder_open_url(const char* path, std::string* url, std::string* error);
// The file: URL of an absolute folder path: "file:" for a share ("//server"),
// "file://" for "/...", "file:///" for a drive path; every byte but letters,
// digits and "-._~/" percent-encoded, a drive letter's colon kept.
std::string folder_file_url(const std::string& path);
