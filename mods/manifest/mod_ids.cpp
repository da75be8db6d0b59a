/*
 * Character-level checks for ids and hex digests. Digests accept only lower-case hex of the exact
 * length, so an upper-case digest fails.
 */
#include "mods/manifest/mod_ids.h"

namespace {

bool lower_hex_of_length(const std::string& text, size_t length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

bool mod_id_is_valid(const std::string& text) {
    // Inner dots are allowed, so "a.b" passes while ".a" and "a." fail.
    if (text.empty() || text.size() > 96 || text.front() == '.' || text.back() == '.') return false;
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool sha256_hex_is_valid(const std::string& text) { return lower_hex_of_length(text, 64); }

bool sha1_hex_is_valid(const std::string& text) { return lower_hex_of_length(text, 40); }
