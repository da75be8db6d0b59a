/*
 * Reads the manifest's compound values, each written as one quoted string that is split and
 * checked here, and attaches [[plugin]] claims for the parser. Every reader builds its result in a
 * local and assigns *out only on success, so a failed line leaves the previous value in place.
 */
#include "mods/manifest/manifest_parse.h"

#include "mods/manifest/mod_ids.h"
#include "mods/manifest/toml_lines.h"

namespace {

// Always returns at least one item: "" gives {""}, "a,,b" gives {"a","","b"}, and a trailing comma
// adds an empty last item.
std::vector<std::string> split_commas(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return items;
        start = comma + 1;
    }
}

std::string trim_spaces_and_tabs(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The text left of the first "=" is the left number and the rest is the right number. Both must
// parse with toml_parse_u32.
bool split_pair(const std::string& text, uint32_t* left, uint32_t* right) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos) return false;
    return toml_parse_u32(text.substr(0, equals), left) && toml_parse_u32(text.substr(equals + 1), right);
}

}  // namespace

// Each comma-separated item must be "left/right", with exactly one slash and text on both sides,
// as in "core/fast, ui/hud". An empty item fails the whole list, so requires = "" or a trailing
// comma is refused.
bool parse_requirement_list(const std::string& value, std::vector<std::string>* out) {
    std::string text;
    if (!toml_parse_string(value, &text)) return false;
    std::vector<std::string> references;
    for (const std::string& raw : split_commas(text)) {
        const std::string item = trim_spaces_and_tabs(raw);
        const size_t slash = item.find('/');
        if (item.empty() || slash == std::string::npos || slash == 0 || slash + 1 == item.size() ||
            item.find('/', slash + 1) != std::string::npos)
            return false;
        references.push_back(item);
    }
    *out = references;
    return true;
}

// Empty items are skipped, so "" gives no pokes and a trailing comma is allowed. Each item is
// "address=byte" in any form toml_parse_u32 accepts, such as "0x8000=0x12". The address is at most
// 0xFFFFFF, the byte at most 255, and a ninth poke fails.
bool parse_boot_pokes(const std::string& value, std::vector<mod_boot_poke>* out) {
    std::string text;
    if (!toml_parse_string(value, &text)) return false;
    std::vector<mod_boot_poke> pokes;
    for (const std::string& raw : split_commas(text)) {
        const std::string item = trim_whitespace(raw);
        if (item.empty()) continue;
        uint32_t address = 0;
        uint32_t byte = 0;
        if (!split_pair(item, &address, &byte) || address > 0xFFFFFF || byte > 255 || pokes.size() == 8)
            return false;
        pokes.push_back(mod_boot_poke{address, uint8_t(byte)});
    }
    *out = pokes;
    return true;
}

bool parse_wram_selector(const std::string& value, uint32_t* address, uint8_t* byte) {
    std::string text;
    uint32_t where = 0;
    uint32_t what = 0;
    // The address must be below 0x20000 and the byte at most 255.
    if (!toml_parse_string(value, &text) || !split_pair(text, &where, &what) || where >= 0x20000 || what > 255)
        return false;
    *address = where;
    *byte = uint8_t(what);
    return true;
}

bool manifest_parse_string_field(const std::string& value, std::string* field) {
    std::string text;
    if (!toml_parse_string(value, &text)) return false;
    *field = text;
    return true;
}

bool manifest_choices_incomplete(const std::vector<mod_option_choice>& choices) {
    for (const mod_option_choice& choice : choices)
        if (choice.value.empty() || choice.label.empty()) return true;
    return false;
}

// The first feature whose id equals the claimed feature receives the claim. An invalid plugin id
// and an unmatched feature give the same error. Both texts are cleared only on success, so the
// next [[plugin]] starts empty.
bool manifest_close_plugin_section(mod_manifest* manifest, std::string* claim_feature, std::string* claim_id,
                                   std::string* error) {
    if (claim_feature->empty() && claim_id->empty()) return true;
    for (mod_feature& feature : manifest->features) {
        if (feature.id != *claim_feature) continue;
        if (!mod_id_is_valid(*claim_id)) break;
        feature.plugins.push_back(*claim_id);
        claim_feature->clear();
        claim_id->clear();
        return true;
    }
    *error = "plugin has an invalid feature or id";
    return false;
}
