/*
 * Reads and writes state.toml, a small TOML subset holding the user's selections. read_mod_state
 * clears the manager's selections and shared paths, then feeds each trimmed, comment-stripped line
 * to a state_reader. A line without '=' is a header that switches the section; any other line is a
 * key and value, stored under the package, feature and resource ids named so far in the block.
 * mod_state_text writes the same sections back, and write_mod_state publishes the text through
 * platform_replace_file and turns that call's failure text into a fixed message.
 */
#include "mods/install/mod_state_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "mods/manifest/toml_lines.h"
#include "platform/files/file_replace.h"

namespace fs = std::filesystem;

namespace {

// The section stays none until the first recognised header, so keys before any header are ignored.
enum class state_section { none, shared_resource, package, feature, feature_values, resource };

// Holds the ids named so far in the current block; a package, feature or resource header clears
// all three, so one block's ids never reach the next.
struct state_reader {
    mod_manager& manager;
    state_section section = state_section::none;
    std::string package_id;
    std::string feature_id;
    std::string resource_id;

    // operator[] creates the package and feature entries when they are missing, so naming them is
    // enough to record them.
    mod_feature_state& feature_state() { return manager.selections[package_id].features[feature_id]; }

    void set_package(const std::string& id) {
        package_id = id;
        // Touching the entry records the package even when no version line follows.
        manager.selections[id];
    }
    void set_feature(const std::string& id) {
        feature_id = id;
        // A feature named before its package_id is only remembered; its entry is created when a
        // later key writes to it.
        if (!package_id.empty()) feature_state();
    }
    // A resource block without feature_id belongs to the first feature of
    // the package's active manifest that declares a resource of this id.
    void set_resource(const std::string& id) {
        resource_id = id;
        if (package_id.empty()) return;
        if (feature_id.empty()) {
            const mod_manifest* manifest = mod_manager_active_manifest(manager, package_id);
            if (manifest != nullptr)
                for (const mod_feature& feature : manifest->features)
                    if (mod_manifest_find_resource(*manifest, feature.id, id) != nullptr) {
                        feature_id = feature.id;
                        break;
                    }
        }
        // When no feature declares the resource, feature_id stays empty and the block's path line
        // is ignored.
        if (!feature_id.empty()) feature_state().resources[id];
    }

    // Any other header leaves the section and the ids unchanged.
    void header(const std::string& line) {
        if (line == "[[shared_resource]]") {
            section = state_section::shared_resource;
            resource_id.clear();
        } else if (line == "[[package]]" || line == "[[feature]]" || line == "[[resource]]") {
            section = line == "[[package]]"   ? state_section::package
                      : line == "[[feature]]" ? state_section::feature
                                              : state_section::resource;
            package_id.clear();
            feature_id.clear();
            resource_id.clear();
        } else if (line == "[feature.values]") {
            section = state_section::feature_values;
        }
    }

    void key_line(const std::string& key, const std::string& value) {
        const bool both = !package_id.empty() && !feature_id.empty();
        // enabled is parsed as a bool before the string parse below, which would refuse an
        // unquoted true; a value read here also marks the state as the user's own choice.
        if (section == state_section::feature && key == "enabled") {
            bool on = false;
            if (both && toml_parse_bool(value, &on)) {
                feature_state().enabled = on;
                feature_state().explicit_choice = true;
            }
            return;
        }
        std::string text;
        // Every other key needs a quoted string; any other value skips the line.
        if (!toml_parse_string(value, &text)) return;
        switch (section) {
            case state_section::none: return;
            case state_section::package:
                if (key == "id") set_package(text);
                else if (key == "version" && !package_id.empty()) manager.selections[package_id].version = text;
                return;
            case state_section::feature:
                if (key == "package_id") set_package(text);
                else if (key == "id") set_feature(text);
                return;
            case state_section::feature_values:
                // Option ids are the raw keys, which mod_state_text also writes bare.
                if (both) feature_state().options[key] = text;
                return;
            case state_section::resource:
                if (key == "package_id") set_package(text);
                else if (key == "feature_id") set_feature(text);
                else if (key == "id") set_resource(text);
                else if (key == "path" && both && !resource_id.empty()) feature_state().resources[resource_id] = text;
                return;
            case state_section::shared_resource:
                // Shared resources use only resource_id, which the [[shared_resource]] header
                // cleared.
                if (key == "id") resource_id = text;
                else if (key == "path" && !resource_id.empty()) manager.shared_resource_paths[resource_id] = text;
                return;
        }
    }
};

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// Escapes backslash, the double quote, newline, carriage return and tab; every other byte is
// copied unchanged, so a"b becomes "a\"b".
std::string toml_quote_string(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
            case '\\': quoted += "\\\\"; break;
            case '"': quoted += "\\\""; break;
            case '\n': quoted += "\\n"; break;
            case '\r': quoted += "\\r"; break;
            case '\t': quoted += "\\t"; break;
            default: quoted += c;
        }
    }
    return quoted + "\"";
}

bool read_mod_state(mod_manager& manager, std::string* error) {
    manager.selections.clear();
    manager.shared_resource_paths.clear();
    const fs::path path = manager.mods_dir / "state.toml";
    if (!fs::exists(path)) return true;  // throws when the question cannot be answered
    std::vector<std::string> lines;
    if (!toml_read_lines(path.string(), &lines)) {
        *error = "cannot read mod state";
        return false;
    }
    state_reader reader{manager, state_section::none, {}, {}, {}};
    for (const std::string& raw : lines) {
        const std::string line = trim_whitespace(toml_strip_comment(raw));
        if (line.empty()) continue;
        // The first '=' splits the key from the value, so a value containing '=' keeps it.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            reader.header(line);
            continue;
        }
        reader.key_line(trim_whitespace(line.substr(0, equals)), trim_whitespace(line.substr(equals + 1)));
    }
    return true;
}

std::string mod_state_text(const mod_manager& manager) {
    std::string text = "format_version = 1\n";
    for (const auto& [key, path] : manager.shared_resource_paths)
        text += "\n[[shared_resource]]\nid = " + toml_quote_string(key) + "\npath = " + toml_quote_string(path) + "\n";
    for (const auto& [id, selection] : manager.selections)
        text += "\n[[package]]\nid = " + toml_quote_string(id) + "\nversion = " + toml_quote_string(selection.version) + "\n";
    for (const auto& [package_id, selection] : manager.selections) {
        for (const auto& [feature_id, state] : selection.features) {
            text += "\n[[feature]]\npackage_id = " + toml_quote_string(package_id) + "\nid = " +
                    toml_quote_string(feature_id) + "\nenabled = " + (state.enabled ? "true" : "false") + "\n";
            if (!state.options.empty()) {
                // The values block directly follows its [[feature]] block, which is what ties the
                // values to that feature when the file is read.
                text += "\n[feature.values]\n";
                for (const auto& [option_id, value] : state.options) text += option_id + " = " + toml_quote_string(value) + "\n";
            }
            for (const auto& [resource_id, path] : state.resources) {
                // An empty path is not written, so it reads back as no entry rather than an empty
                // one.
                if (path.empty()) continue;
                text += "\n[[resource]]\npackage_id = " + toml_quote_string(package_id) + "\nfeature_id = " +
                        toml_quote_string(feature_id) + "\nid = " + toml_quote_string(resource_id) +
                        "\npath = " + toml_quote_string(path) + "\n";
            }
        }
    }
    return text;
}

bool write_mod_state(mod_manager& manager, std::string* error) {
    const std::string text = mod_state_text(manager);
    std::error_code ignored;
    fs::create_directories(manager.mods_dir, ignored);  // a failure shows as the write failing
    std::string reason;
    if (platform_replace_file((manager.mods_dir / "state.toml").string(), text.data(), text.size(), false, &reason))
        return true;
    // errno is saved at once, before the string work below can change it.
    const int system_error = errno;
    // The replacement words its failing step first: creating the temporary
    // file, filling and closing it, or renaming it over the old file.
    if (starts_with(reason, "cannot write ") || starts_with(reason, "cannot flush ") ||
        starts_with(reason, "cannot close "))
        *error = "cannot finish writing mod state";
    else if (starts_with(reason, "cannot replace ") && !starts_with(reason, "cannot replace an unnamed"))
        *error = std::string("cannot publish mod state: ") + std::strerror(system_error);
    else
        *error = "cannot write mod state";
    return false;
}
