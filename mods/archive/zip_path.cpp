/*
 * Decides whether a ZIP entry name may be extracted and gives the path it is written to. Every
 * check runs on the output of fold, which splits the name on slash or backslash, drops "." and
 * cancels a component against a following "..". Because zip_path_is_safe and zip_path_folded both
 * fold the same way, the name that is checked is the name that is joined below the destination.
 * zip_path_printable only masks control bytes for messages.
 */
#include "mods/archive/zip_path.h"

#include <vector>

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_control(char c) { return uint8_t(c) < 0x20 || c == 0x7F; }

struct folded_name {
    std::vector<std::string> components;
    bool trailing_separator;
};

// Lexical folding: separator runs count as one, "." goes, a component and a
// following ".." cancel, unmatched ".." stay. A name that ends in a
// separator, in ".", or in a cancelling "..", keeps a trailing separator.
folded_name fold(const std::string& name) {
    // Trace: "a//./b/../c" gives components a and c with no trailing separator; "a/b/.." gives a
    // with a trailing separator; "../x" keeps ".." because nothing precedes it.
    folded_name result{{}, false};
    // Set after a separator, "." or cancelling ".."; cleared by each kept component.
    bool ends_open = false;
    size_t at = 0;
    while (at < name.size()) {
        if (is_separator(name[at])) {
            ++at;
            ends_open = true;
            continue;
        }
        size_t end = at;
        while (end < name.size() && !is_separator(name[end])) ++end;
        const std::string part = name.substr(at, end - at);
        at = end;
        if (part == ".") {
            ends_open = true;
        } else if (part == ".." && !result.components.empty() && result.components.back() != "..") {
            result.components.pop_back();
            ends_open = true;
        } else {
            result.components.push_back(part);
            ends_open = false;
        }
    }
    // With no components left, or a ".." last, no separator is kept, so "a/.." folds to nothing at
    // all.
    result.trailing_separator = ends_open && !result.components.empty() && result.components.back() != "..";
    return result;
}

}  // namespace

bool zip_path_is_safe(const std::string& name) {
    // An empty name can't be indexed below, and names over 512 bytes are refused outright.
    if (name.empty() || name.size() > 512) return false;
    if (is_separator(name[0])) return false;
    const char first = name[0];
    // Refuses drive-prefixed names such as "C:x", which Windows would resolve outside the
    // destination.
    if (name.size() >= 2 && ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) && name[1] == ':')
        return false;
    for (char c : name)
        if (is_control(c)) return false;
    const folded_name folded = fold(name);
    // A name that folds to nothing, or ends in a separator, "." or cancelling "..", names no file
    // of its own and is refused.
    if (folded.components.empty() || folded.trailing_separator) return false;
    for (const std::string& part : folded.components)
        if (part == "..") return false;
    return true;
}

std::string zip_path_folded(const std::string& name) {
    std::string joined;
    for (const std::string& part : fold(name).components) {
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    return joined;
}

std::string zip_path_printable(const std::string& name) {
    std::string shown = name;
    for (char& c : shown)
        if (is_control(c)) c = '?';
    return shown;
}
