/*
 * Turns a manifest.toml into a mod_manifest by walking its lines once and then handing the result
 * to validate_mod_manifest. Each "[[name]]" header appends a fresh record to the matching vector
 * and switches parse_state.current, and every following "key = value" line is routed by handle_key
 * to that section's reader, which fills the last record. Keys before any header fill the package
 * fields. A [[plugin]] section keeps its two texts in parse_state, and they are added to a feature
 * only when the next header or the end of the file closes the section. The first bad line stops
 * parsing with one message.
 */
#include "mods/manifest/manifest_parse.h"

#include <iterator>

#include "mods/manifest/manifest_validate.h"
#include "mods/manifest/toml_lines.h"

namespace {

// The section that the current line feeds. Every value except package and plugin has a vector in
// mod_manifest whose back() is the record being filled.
enum class section { package, target, feature, option, option_choice, resource, variant, plugin, patch };

// Cursor shared by every key reader during one parse. manifest is the caller's object and is not
// owned here.
struct parse_state {
    mod_manifest* manifest;
    section current = section::package;
    // claim_feature and claim_id hold the pending [[plugin]] claim. They are kept here, not in the
    // manifest, because the claim is added to a feature only when its section closes.
    std::string claim_feature;
    std::string claim_id;
};

bool read_integer(const std::string& value, int64_t* out) { return toml_parse_i64(value, out); }

// Handles keys that appear before the first header. A repeated key overwrites the earlier value,
// as in every reader in this file.
bool package_key(parse_state& state, const std::string& key, const std::string& value) {
    mod_manifest& m = *state.manifest;
    if (key == "format_version") {
        int64_t number = 0;
        // Only format_version = 1 is accepted. The value 2, or a quoted "1", makes the line
        // invalid.
        if (!read_integer(value, &number) || number != 1) return false;
        m.format_version = int32_t(number);
        return true;
    }
    if (key == "id") return manifest_parse_string_field(value, &m.id);
    if (key == "version") return manifest_parse_string_field(value, &m.version);
    if (key == "name") return manifest_parse_string_field(value, &m.name);
    if (key == "author") return manifest_parse_string_field(value, &m.author);
    if (key == "description") return manifest_parse_string_field(value, &m.description);
    if (key == "license") return manifest_parse_string_field(value, &m.license);
    // resolver and save_compatibility are read into a scratch string and discarded. resolver
    // accepts only "declarative"; save_compatibility accepts any string.
    std::string text;
    if (key == "resolver") return toml_parse_string(value, &text) && text == "declarative";
    if (key == "save_compatibility") return toml_parse_string(value, &text);
    return false;
}

bool target_key(mod_target& t, const std::string& key, const std::string& value) {
    if (key == "game_id") return manifest_parse_string_field(value, &t.game_id);
    if (key == "rom_sha256") return manifest_parse_string_field(value, &t.rom_sha256);
    return false;
}

bool feature_key(mod_feature& f, const std::string& key, const std::string& value) {
    if (key == "id") return manifest_parse_string_field(value, &f.id);
    if (key == "name") return manifest_parse_string_field(value, &f.name);
    if (key == "description") return manifest_parse_string_field(value, &f.description);
    if (key == "group") return manifest_parse_string_field(value, &f.group);
    if (key == "default_enabled") return toml_parse_bool(value, &f.default_enabled);
    if (key == "experimental") return toml_parse_bool(value, &f.experimental);
    if (key == "presentation_only") return toml_parse_bool(value, &f.presentation_only);
    // Each occurrence replaces the whole requires list. Every item must be in "left/right" form
    // (see parse_requirement_list).
    if (key == "requires") return parse_requirement_list(value, &f.requires_refs);
    return false;
}

bool option_key(mod_option& o, const std::string& key, const std::string& value) {
    if (key == "feature") return manifest_parse_string_field(value, &o.feature);
    if (key == "id") return manifest_parse_string_field(value, &o.id);
    if (key == "label") return manifest_parse_string_field(value, &o.label);
    if (key == "description") return manifest_parse_string_field(value, &o.description);
    if (key == "group") return manifest_parse_string_field(value, &o.group);
    if (key == "type") {
        std::string text;
        if (!toml_parse_string(value, &text)) return false;
        if (text == "boolean") o.type = mod_option_type_boolean;
        else if (text == "choice") o.type = mod_option_type_choice;
        else if (text == "integer") o.type = mod_option_type_integer;
        else return false;
        return true;
    }
    // The default is kept as text whatever its TOML form. It is tried as a string, then a bool,
    // then an integer: default = 5 stores "5", default = true stores "true", and default = "x"
    // stores "x". validate_mod_manifest later checks that text against the option's type.
    if (key == "default") {
        bool flag = false;
        int64_t number = 0;
        // A quoted value is tried first, so "true" in quotes is stored the same as a bare true.
        if (manifest_parse_string_field(value, &o.default_value)) return true;
        if (toml_parse_bool(value, &flag)) {
            o.default_value = flag ? "true" : "false";
            return true;
        }
        if (!read_integer(value, &number)) return false;
        o.default_value = std::to_string(number);
        return true;
    }
    if (key == "min") return read_integer(value, &o.min);
    if (key == "max") return read_integer(value, &o.max);
    if (key == "step") return read_integer(value, &o.step);
    return false;
}

bool choice_key(mod_option_choice& c, const std::string& key, const std::string& value) {
    if (key == "value") return manifest_parse_string_field(value, &c.value);
    if (key == "label") return manifest_parse_string_field(value, &c.label);
    return false;
}

bool resource_key(mod_resource& r, const std::string& key, const std::string& value) {
    // The two arrays are parallel: names[i] is the key that fills *texts[i]. A new string key
    // needs an entry at the same index in both arrays.
    std::string* const texts[] = {&r.feature, &r.id, &r.label, &r.description, &r.format, &r.identity,
                                  &r.normalized_sha1, &r.normalized_sha256, &r.sha256, &r.shared_key,
                                  &r.file_patterns, &r.file_description};
    const char* const names[] = {"feature", "id", "label", "description", "format", "identity",
                                 "normalized_sha1", "normalized_sha256", "sha256", "shared_key",
                                 "file_patterns", "file_description"};
    for (size_t i = 0; i < std::size(names); ++i)
        if (key == names[i]) return manifest_parse_string_field(value, texts[i]);
    // size must parse as an integer and be positive. A value of 0 or a negative number makes the
    // line invalid.
    if (key == "size") return read_integer(value, &r.size) && r.size > 0;
    if (key == "required") return toml_parse_bool(value, &r.required);
    return false;
}

bool variant_key(mod_variant& v, const std::string& key, const std::string& value) {
    // Uses the same parallel-array lookup as resource_key.
    std::string* const texts[] = {&v.feature,  &v.id,         &v.display_name, &v.module,
                                  &v.save_namespace, &v.selector_group, &v.source_rom, &v.patch};
    const char* const names[] = {"feature", "id", "display_name", "module",
                                 "save_namespace", "selector_group", "source_rom", "patch"};
    for (size_t i = 0; i < std::size(names); ++i)
        if (key == names[i]) return manifest_parse_string_field(value, texts[i]);
    if (key == "selector_order") return read_integer(value, &v.selector_order);
    // selector_wram takes one quoted "address=byte" pair. has_selector_wram is set only after both
    // parts pass parse_wram_selector's ranges.
    if (key == "selector_wram") {
        if (!parse_wram_selector(value, &v.selector_wram_address, &v.selector_wram_value)) return false;
        v.has_selector_wram = true;
        return true;
    }
    if (key == "boot_pokes") return parse_boot_pokes(value, &v.boot_pokes);
    // boot_entry may be bare, quoted, hex or octal (see toml_parse_u32), and it must be below
    // 0x1000000.
    if (key == "boot_entry") return toml_parse_u32(value, &v.boot_entry) && v.boot_entry < 0x1000000;
    return false;
}

// Plugin keys fill the pending claim instead of a record. The claim is checked and attached in
// manifest_close_plugin_section.
bool plugin_key(parse_state& state, const std::string& key, const std::string& value) {
    if (key == "feature") return manifest_parse_string_field(value, &state.claim_feature);
    if (key == "id") return manifest_parse_string_field(value, &state.claim_id);
    return false;
}

bool patch_key(mod_patch& p, const std::string& key, const std::string& value) {
    if (key == "feature") return manifest_parse_string_field(value, &p.feature);
    if (key == "id") return manifest_parse_string_field(value, &p.id);
    if (key == "file") return manifest_parse_string_field(value, &p.file);
    if (key == "target_sha256") return manifest_parse_string_field(value, &p.target_sha256);
    return false;
}

// Dispatches on the open section. back() is never called on an empty vector, because current
// leaves package only after open_section has appended to that section's vector. For option_choice,
// the append is to the last option's choices.
bool handle_key(parse_state& state, const std::string& key, const std::string& value) {
    mod_manifest& m = *state.manifest;
    switch (state.current) {
        case section::package: return package_key(state, key, value);
        case section::target: return target_key(m.targets.back(), key, value);
        case section::feature: return feature_key(m.features.back(), key, value);
        case section::option: return option_key(m.options.back(), key, value);
        case section::option_choice: return choice_key(m.options.back().choices.back(), key, value);
        case section::resource: return resource_key(m.resources.back(), key, value);
        case section::variant: return variant_key(m.variants.back(), key, value);
        case section::plugin: return plugin_key(state, key, value);
        case section::patch: return patch_key(m.patches.back(), key, value);
    }
    return false;
}

// Appends the record for a header and makes it current. "resource" and "external_rom" both append
// to resources. Any other name fails with a message naming the section, including the empty name
// from "[[ ]]".
bool open_section(parse_state& state, const std::string& name, std::string* error) {
    mod_manifest& m = *state.manifest;
    if (name == "target") {
        m.targets.emplace_back();
        state.current = section::target;
    } else if (name == "feature") {
        m.features.emplace_back();
        state.current = section::feature;
    } else if (name == "option") {
        m.options.emplace_back();
        state.current = section::option;
    } else if (name == "option.choice") {
        // A choice attaches to the most recent [[option]], so it cannot come before the first
        // option.
        if (m.options.empty()) {
            *error = "option.choice appears before option";
            return false;
        }
        m.options.back().choices.emplace_back();
        state.current = section::option_choice;
    } else if (name == "resource" || name == "external_rom") {
        m.resources.emplace_back();
        state.current = section::resource;
    } else if (name == "variant") {
        m.variants.emplace_back();
        state.current = section::variant;
    } else if (name == "plugin") {
        // [[plugin]] appends nothing; its keys go to parse_state.
        state.current = section::plugin;
    } else if (name == "patch") {
        m.patches.emplace_back();
        state.current = section::patch;
    } else {
        *error = "unsupported manifest section [[" + name + "]]";
        return false;
    }
    return true;
}

// True for a line that starts with "[[" and ends with "]]" and has at least those four characters,
// such as "[[feature]]". A single-bracket "[feature]" is not a header and later fails as a line
// without "=".
bool is_header(const std::string& line) {
    return line.size() >= 4 && line.compare(0, 2, "[[") == 0 && line.compare(line.size() - 2, 2, "]]") == 0;
}

}  // namespace

bool parse_mod_manifest(const std::string& path, mod_manifest* manifest, std::string* error) {
    std::vector<std::string> lines;
    if (!toml_read_lines(path, &lines)) {
        *error = "cannot open manifest: " + path;
        return false;
    }
    parse_state state{manifest, section::package, {}, {}};
    for (size_t index = 0; index < lines.size(); ++index) {
        // The comment is cut before trimming, so id = "a"  # note becomes id = "a".
        const std::string line = trim_whitespace(toml_strip_comment(lines[index]));
        if (line.empty()) continue;
        // Line numbers start at 1 and count every physical line, so blank and comment-only lines
        // still count in error messages.
        const std::string number = std::to_string(index + 1);
        if (is_header(line)) {
            // A header closes an open [[plugin]] claim before the new section opens. Two
            // [[plugin]] sections in a row therefore each attach their own claim.
            if (state.current == section::plugin &&
                !manifest_close_plugin_section(manifest, &state.claim_feature, &state.claim_id, error))
                return false;
            // The name between the brackets is trimmed, so "[[ feature ]]" opens feature.
            if (!open_section(state, trim_whitespace(line.substr(2, line.size() - 4)), error)) return false;
            continue;
        }
        // Only the first "=" splits the line, so a value such as selector_wram = "0x10=1" keeps
        // its own "=".
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            *error = "invalid manifest line " + number;
            return false;
        }
        const std::string key = trim_whitespace(line.substr(0, equals));
        if (!handle_key(state, key, trim_whitespace(line.substr(equals + 1)))) {
            *error = "invalid or unsupported manifest field '" + key + "' on line " + number;
            return false;
        }
    }
    // A [[plugin]] section at the end of the file has no following header, so its claim is closed
    // here.
    if (state.current == section::plugin &&
        !manifest_close_plugin_section(manifest, &state.claim_feature, &state.claim_id, error))
        return false;
    // Validation runs only on a fully read file, and it may also fill defaults into *manifest.
    return validate_mod_manifest(manifest, error);
}
