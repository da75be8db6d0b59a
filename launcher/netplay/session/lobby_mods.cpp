/*
 * Works out which mod files a lobby still needs on this machine by asking the netplay provider for
 * the lobby's mods and the mod catalog for each feature's resources. lobby_mod_requirements walks
 * the installed lobby mods and their comma-separated features, and lobby_mod_pending_resources
 * collects the required resources that are not yet ok, one per label. In the other direction, a
 * member's semicolon-separated "package/feature" report becomes display labels through
 * lobby_mod_missing_files. lobby_mod_files_key flattens a requirement list into one comparable
 * string.
 */
#include "launcher/netplay/session/lobby_mods.h"

#include <algorithm>
#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/netplay/provider/netplay_text.h"

namespace {

// Empty pieces are dropped, so "a,,b," gives {"a", "b"} and an empty text gives no parts.
std::vector<std::string> split(const char* text, char separator) {
    std::vector<std::string> parts;
    std::string current;
    for (const char* p = text; *p; ++p) {
        if (*p == separator) {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

bool resources_readable(const mod_provider* catalog) {
    return catalog && catalog->provider_feature_resource_count && catalog->provider_feature_resource_get;
}

// Forces a NUL into the last byte of a fixed array, so strcmp and string copies stop inside it
// even when the provider filled every byte.
template <size_t N>
void seal(char (&text)[N]) {
    text[N - 1] = 0;
}

}  // namespace

void lobby_mod_pending_resources(std::vector<lobby_mod_requirement>& list, const mod_provider* catalog,
                                 const netplay_lobby_mod& entry, const char* feature_id) {
    if (!resources_readable(catalog)) return;
    const int count = netplay_count(
        catalog->provider_feature_resource_count(catalog->user_data, entry.package_id, feature_id), 256);
    for (int i = 0; i < count; ++i) {
        mod_resource_info r{};
        if (!catalog->provider_feature_resource_get(catalog->user_data, entry.package_id, feature_id, i, &r)) continue;
        seal(r.id), seal(r.label), seal(r.description), seal(r.path), seal(r.status), seal(r.file_patterns),
            seal(r.file_description), seal(r.format);
        if (!r.required || r.ok) continue;
        // Duplicates are matched by label across all mods, not by id: if two features need
        // resources with the same label, only the first mod's entry is kept.
        const bool known = std::any_of(list.begin(), list.end(), [&](const lobby_mod_requirement& q) {
            return std::strcmp(q.resource.label, r.label) == 0;
        });
        if (!known) list.push_back({entry.package_id, feature_id, entry.name, r});
    }
}

std::vector<lobby_mod_requirement> lobby_mod_requirements(const launcher_model* model, const netplay_provider* np) {
    std::vector<lobby_mod_requirement> list;
    const mod_provider* catalog = model ? model->mods : nullptr;
    // Both lobby-mod slots and a readable catalog are needed; if any is missing the result is an
    // empty list rather than a partial one.
    if (!np || !np->np_lobby_mod_count || !np->np_lobby_mod_get || !resources_readable(catalog)) return list;
    const int count = netplay_count(np->np_lobby_mod_count(np->user_data), 256);
    for (int i = 0; i < count; ++i) {
        netplay_lobby_mod entry{};
        if (!np->np_lobby_mod_get(np->user_data, i, &entry)) continue;
        netplay_seal(&entry);
        if (!entry.installed) continue;
        for (const std::string& feature : split(entry.features, ','))
            lobby_mod_pending_resources(list, catalog, entry, feature.c_str());
    }
    return list;
}

void lobby_mod_missing_files(const mod_provider* catalog, const std::string& item, std::vector<std::string>& labels) {
    // The item is split at the first slash, so "pkg/feat/x" gives package "pkg" and feature
    // "feat/x"; an item without a slash adds nothing.
    const size_t slash = item.find('/');
    if (slash == std::string::npos) return;
    const std::string package = item.substr(0, slash), feature = item.substr(slash + 1);
    std::vector<std::string> found;
    if (resources_readable(catalog)) {
        const int count = netplay_count(
            catalog->provider_feature_resource_count(catalog->user_data, package.c_str(), feature.c_str()), 256);
        for (int i = 0; i < count; ++i) {
            mod_resource_info r{};
            if (!catalog->provider_feature_resource_get(catalog->user_data, package.c_str(), feature.c_str(), i, &r))
                continue;
            seal(r.label);
            if (r.required) found.push_back(r.label);
        }
    }
    // With no readable catalog or no required resource, the feature id itself becomes the label,
    // so each item yields at least one entry.
    if (found.empty()) found.push_back(feature);
    for (const std::string& label : found)
        if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
}

std::string lobby_mod_files_text(const launcher_model* model, const char* files_needed) {
    std::vector<std::string> labels;
    for (const std::string& item : split(files_needed ? files_needed : "", ';'))
        lobby_mod_missing_files(model ? model->mods : nullptr, item, labels);
    std::string out;
    for (const std::string& label : labels) out += (out.empty() ? "" : ", ") + label;
    return out;
}

std::string lobby_mod_files_key(const std::vector<lobby_mod_requirement>& list) {
    std::string key;
    // An entry with package "p", feature "f" and resource id "r" adds "p/f/r;". The key follows
    // list order, and an empty list gives an empty key.
    for (const lobby_mod_requirement& r : list)
        key += r.package_id + "/" + r.feature_id + "/" + r.resource.id + ";";
    return key;
}
