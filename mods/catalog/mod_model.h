// The mod manager's catalog, selections and plan: plain records held by
// value. Every ordered map orders its keys byte-wise, so versions sort as
// texts.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct mod_target {
    std::string game_id;
    std::string rom_sha256;
};

struct mod_feature {
    std::string id;
    std::string name;
    std::string description;
    // The listing group for features that name none.
    std::string group = "General";
    // Decides the enabled state until the user, a rule or the state file makes an explicit choice.
    bool default_enabled = false;
    bool experimental = false;
    bool presentation_only = false;
    // Plugin ids are looked up in mod_trusted_plugins while the feature is enabled, and two
    // enabled features naming the same id conflict.
    std::vector<std::string> plugins;
    std::vector<std::string> requires_refs;  // "package/feature"
};

struct mod_option_choice {
    std::string value;
    std::string label;
};

enum : int32_t {
    mod_option_type_boolean = 0,
    mod_option_type_choice = 1,
    mod_option_type_integer = 2,
};

struct mod_option {
    std::string feature;
    std::string id;
    std::string label;
    std::string description;
    std::string group;
    // The defaults describe a boolean option that is off, with range 0 to 1 and step 1.
    int32_t type = mod_option_type_boolean;
    std::string default_value = "false";
    int64_t min = 0;
    int64_t max = 1;
    int64_t step = 1;
    std::vector<mod_option_choice> choices;
};

struct mod_resource {
    std::string feature;
    std::string id;
    std::string label;
    std::string description;
    std::string format;
    std::string identity;
    // When set without normalized_sha256, the status says the identity is verified at launch.
    std::string normalized_sha1;
    // When set, the chosen file's header-skipping digest must equal this text, so it has to be 64
    // lower-case hex digits.
    std::string normalized_sha256;
    // Resources with the same non-empty key share one chosen path across packages.
    std::string shared_key;
    std::string file_patterns;
    std::string file_description;
    int64_t size = 0;  // 0: no size check
    bool required = true;
    // Decoded into a variant record when a variant names this resource as its source_rom.
    std::string sha256;
};

struct mod_boot_poke {
    uint32_t address = 0;
    uint8_t value = 0;
};

struct mod_variant {
    std::string feature;
    std::string id;
    std::string display_name;
    std::string module;
    std::string save_namespace;
    std::string selector_group;
    // Only its low 32 bits reach the variant record.
    int64_t selector_order = 0;
    bool has_selector_wram = false;
    uint32_t selector_wram_address = 0;
    uint8_t selector_wram_value = 0;
    std::string source_rom;
    // The id of a mod_patch of the same feature.
    std::string patch;
    // Only the first 8 reach the variant record.
    std::vector<mod_boot_poke> boot_pokes;
    uint32_t boot_entry = 0;
};

struct mod_patch {
    std::string feature;
    std::string id;
    // Relative to the manifest's directory.
    std::string file;
    std::string target_sha256;
};

struct mod_manifest {
    bool engine_owned = false;
    int32_t format_version = 0;
    std::string id;
    std::string version;
    std::string name;
    std::string author;
    std::string description;
    std::string license;
    std::string directory;  // empty for the built-in package
    std::vector<mod_target> targets;
    std::vector<mod_feature> features;
    std::vector<mod_option> options;
    std::vector<mod_resource> resources;
    std::vector<mod_variant> variants;
    std::vector<mod_patch> patches;
};

struct mod_feature_state {
    bool enabled = false;
    bool explicit_choice = false;  // set by the user, a rule or the state file
    // Stored values keyed by option id; a missing id reads as the option's default.
    std::map<std::string, std::string> options;
    // The chosen path keyed by resource id, used for resources without a shared key.
    std::map<std::string, std::string> resources;
};

struct mod_package_selection {
    std::string version;  // empty: none chosen
    std::map<std::string, mod_feature_state> features;
};

struct mod_diagnostic {
    std::string package_id;
    std::string feature_id;
    // For requirement and plugin conflicts, these name the other package and feature involved.
    std::string related_a;
    std::string related_b;
    // A kind prefix plus its subject, such as "requires:" with the reference or "plugin:" with the
    // plugin id.
    std::string key;
    std::string message;
};

struct mod_active_plugin {
    std::string plugin_id;
    std::string package_id;
    std::string feature_id;
    void (*activate)() = nullptr;
};

struct mod_plan {
    // Starts true, and any diagnostic added by the builder sets it false.
    bool ok = true;
    std::vector<mod_diagnostic> diagnostics;
    std::vector<mod_active_plugin> active_plugins;  // ascending by plugin id
};

bool mod_resource_is_folder(const mod_resource& resource);
const mod_feature* mod_manifest_find_feature(const mod_manifest& manifest, const std::string& feature_id);
const mod_resource* mod_manifest_find_resource(const mod_manifest& manifest, const std::string& feature_id,
                                               const std::string& resource_id);
