/*
 * Turns a folder path into a file: URL, first checking that the path names an existing directory.
 * folder_open_url makes the path absolute and reads its status, and only then passes the absolute
 * string to folder_file_url. folder_file_url normalises separators and percent-encodes the text.
 * On failure the result is false with a message in *error; *url is written only on success.
 */
#include "launcher/pages/mods/folder_url.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool folder_open_url(const char* path, std::string* url, std::string* error) {
    // A null path and an empty string are handled the same way.
    if (!path || !path[0]) {
        *error = "No folder selected.";
        return false;
    }
    // Filesystem errors come back through the error_code overloads, but any std::exception thrown
    // inside is still turned into a message.
    try {
        std::error_code code;
        const fs::path absolute = fs::absolute(fs::path(path), code);
        if (code) {
            *error = code.message();
            return false;
        }
        // A missing folder is an answer, not a failure of the status call.
        const fs::file_status status = fs::status(absolute, code);
        if (status.type() != fs::file_type::directory) {
            // A path that exists but is not a folder, such as a regular file read without error,
            // also gets the "does not exist" message. The system's message is used only when the
            // status call itself failed on something other than a missing path.
            const bool missing = status.type() == fs::file_type::not_found || !code;
            *error = missing ? "The selected folder does not exist." : code.message();
            return false;
        }
        *url = folder_file_url(absolute.string());
        return true;
    } catch (const std::exception& e) {
        *error = std::string("Invalid folder path: ") + e.what();
        return false;
    }
}

std::string folder_file_url(const std::string& path) {
    // The share prefix is detected on the raw text, so it can be put back below if normalisation
    // leaves fewer than two leading slashes.
    const bool share = path.size() >= 2 && (path[0] == '/' || path[0] == '\\') && (path[1] == '/' || path[1] == '\\');
    // Backslashes become slashes first so that drive paths normalise here too.
    std::string slashed = path;
    for (char& c : slashed)
        if (c == '\\') c = '/';
    std::string text = fs::path(slashed).lexically_normal().generic_string();
    // One leading slash gets one more, and none gets two, so the text always starts with "//".
    if (share && text.rfind("//", 0) != 0) text = (text.rfind("/", 0) == 0 ? "/" : "//") + text;
    std::string url = text.rfind("//", 0) == 0 ? "file:" : text.rfind("/", 0) == 0 ? "file://" : "file:///";
    static const char hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '/' || c == '_' || c == '~';
        const bool drive_colon = c == ':' && i == 1 && i + 1 < text.size() && text[i + 1] == '/';
        if (plain || drive_colon) {
            url += char(c);
        } else {
            url += '%';
            // Writes the high nibble and then the low nibble, so a space (0x20) becomes "%20".
            // Each byte of a multi-byte UTF-8 character is encoded on its own.
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}
