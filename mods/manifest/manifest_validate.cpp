/*
 * Checks a parsed mod_manifest in a fixed order: package, targets, features, options, resources,
 * patches, variants. It stops at the first failure with one message in *error. Later checks look
 * up features, resources and patches by id after the uniqueness checks for those have run.
 * check_resources and check_variants also fill empty display fields with defaults, so a manifest
 * that passes can differ from the one that was parsed.
 */
#include "mods/manifest/manifest_validate.h"

#include <cstdio>
#include <set>
#include <utility>

#include "mods/manifest/manifest_parse.h"
#include "mods/manifest/mod_ids.h"
#include "mods/manifest/mod_option_validate.h"

namespace {

// Stores the message and returns false, so each check can fail in a single return.
bool fail(std::string* error, const std::string& message) {
    *error = message;
    return false;
}

// Requires format_version 1, a valid mod id, a non-empty version and name, and at least one target
// and one feature.
bool check_package(const mod_manifest& m, std::string* error) {
    if (m.format_version == 1 && mod_id_is_valid(m.id) && !m.version.empty() && !m.name.empty() &&
        !m.targets.empty() && !m.features.empty())
        return true;
    return fail(error, "manifest is missing required package fields");
}

bool check_targets(const mod_manifest& m, std::string* error) {
    for (const mod_target& target : m.targets)
        if (target.game_id.empty() || !sha256_hex_is_valid(target.rom_sha256))
            return fail(error, "manifest has an invalid target");
    return true;
}

bool check_features(const mod_manifest& m, std::string* error) {
    // Feature ids are unique across the whole manifest, so a second "core" fails.
    std::set<std::string> seen;
    for (const mod_feature& feature : m.features)
        if (!mod_id_is_valid(feature.id) || feature.name.empty() || !seen.insert(feature.id).second)
            return fail(error, "manifest has an invalid or duplicate feature");
    return true;
}

bool check_options(const mod_manifest& m, std::string* error) {
    // Options are unique per (feature, id) pair, so two features may each own an option called
    // "speed".
    std::set<std::pair<std::string, std::string>> seen;
    for (const mod_option& option : m.options) {
        if (mod_manifest_find_feature(m, option.feature) == nullptr || !mod_id_is_valid(option.id) ||
            option.label.empty() || !seen.insert({option.feature, option.id}).second)
            return fail(error, "manifest has an invalid option");
        // The default text must pass the same check as a stored value. The validator's message is
        // kept, and a generic one is used only if it left *error empty.
        if (!mod_option_validate(option, option.default_value, error)) {
            if (error->empty()) *error = "manifest has an invalid option";
            return false;
        }
        // A choice option also needs every choice to have both a value and a label.
        if (option.type == mod_option_type_choice &&
            (option.choices.empty() || manifest_choices_incomplete(option.choices)))
            return fail(error, "choice option has no valid choices");
    }
    return true;
}

bool check_resources(mod_manifest& m, std::string* error) {
    std::set<std::pair<std::string, std::string>> seen;
    for (mod_resource& resource : m.resources) {
        // shared_key and normalized_sha256 are optional and are checked only when given.
        if ((!resource.shared_key.empty() && !mod_id_is_valid(resource.shared_key)) ||
            (!resource.normalized_sha256.empty() && !sha256_hex_is_valid(resource.normalized_sha256)))
            return fail(error, "manifest has an invalid shared resource key or sha256");
        if (mod_manifest_find_feature(m, resource.feature) == nullptr || !mod_id_is_valid(resource.id) ||
            resource.label.empty() || !seen.insert({resource.feature, resource.id}).second)
            return fail(error, "manifest has an invalid resource");
        if (!resource.normalized_sha1.empty() && !sha1_hex_is_valid(resource.normalized_sha1))
            return fail(error, "manifest has an invalid resource sha1");
        if (!resource.sha256.empty() && !sha256_hex_is_valid(resource.sha256))
            return fail(error, "manifest has an invalid resource sha256");
        // The n64 defaults come first, so for an n64 resource the generic defaults below fill only
        // what is still empty.
        if (resource.format == "n64") {
            if (resource.file_patterns.empty()) resource.file_patterns = "*.z64,*.v64,*.n64";
            if (resource.file_description.empty()) resource.file_description = "Nintendo 64 ROM";
        }
        // A non-folder resource with no patterns gets "*" and a generic description.
        if (!mod_resource_is_folder(resource)) {
            if (resource.file_patterns.empty()) resource.file_patterns = "*";
            if (resource.file_description.empty()) resource.file_description = "Owner resource";
        }
    }
    return true;
}

// Accepts a non-empty path with no ".." anywhere, no leading slash or backslash, and no colon. For
// example, "patches/a.bps" passes, while "../a.bps" and "C:a.bps" do not.
bool patch_file_is_safe(const std::string& file) {
    return !file.empty() && file.find("..") == std::string::npos && file.front() != '/' && file.front() != '\\' &&
           file.find(':') == std::string::npos;
}

bool check_patches(const mod_manifest& m, std::string* error) {
    std::set<std::pair<std::string, std::string>> seen;
    for (const mod_patch& patch : m.patches) {
        if (!patch_file_is_safe(patch.file) || mod_manifest_find_feature(m, patch.feature) == nullptr ||
            !mod_id_is_valid(patch.id) || !seen.insert({patch.feature, patch.id}).second)
            return fail(error, "manifest has an invalid patch");
        if (!patch.target_sha256.empty() && !sha256_hex_is_valid(patch.target_sha256))
            return fail(error, "manifest has an invalid patch target_sha256");
    }
    return true;
}

// Searches the patches linearly for one declared by this feature under this id.
bool patch_of_feature(const mod_manifest& m, const std::string& feature, const std::string& id) {
    for (const mod_patch& patch : m.patches)
        if (patch.feature == feature && patch.id == id) return true;
    return false;
}

bool check_variants(mod_manifest& m, std::string* error) {
    // Variant ids are unique over the whole manifest, not per feature.
    std::set<std::string> seen;
    for (mod_variant& variant : m.variants) {
        if (mod_manifest_find_feature(m, variant.feature) == nullptr || !mod_id_is_valid(variant.id) ||
            variant.module.empty() || !seen.insert(variant.id).second)
            return fail(error, "manifest has an invalid or duplicate variant");
        // An empty display_name or save_namespace defaults to the variant id.
        if (variant.display_name.empty()) variant.display_name = variant.id;
        if (variant.save_namespace.empty()) variant.save_namespace = variant.id;
        // source_rom and patch are optional. When given, each must name a resource or patch of the
        // same feature, not of another feature.
        if (!variant.source_rom.empty() && mod_manifest_find_resource(m, variant.feature, variant.source_rom) == nullptr)
            return fail(error, "variant '" + variant.id + "' names a source_rom that is not an external_rom of its feature");
        if (!variant.patch.empty() && !patch_of_feature(m, variant.feature, variant.patch))
            return fail(error, "variant '" + variant.id + "' names a patch that is not declared by its feature");
    }
    return true;
}

}  // namespace

bool validate_mod_manifest(mod_manifest* manifest, std::string* error) {
    mod_manifest& m = *manifest;
    if (!check_package(m, error) || !check_targets(m, error) || !check_features(m, error) ||
        !check_options(m, error) || !check_resources(m, error) || !check_patches(m, error) ||
        !check_variants(m, error))
        return false;
    // Declaring patches only prints a notice to stderr; the manifest still passes.
    if (!m.patches.empty())
        std::fprintf(stderr,
                     "ostrel: package '%s': [[patch]] patched-ROM recompilation is deprecated; reimplement ROM-hack "
                     "behavior as stock-ROM mods. Legacy manifest accepted for compatibility.\n",
                     m.id.c_str());
    return true;
}
