/*
 * Lets the player choose the files or folders a mod feature needs and hands each chosen path to
 * the mod provider, which verifies it; the outcome lands in the model's mods status.
 * pick_mod_resource turns one resource record into a folder or file picker request.
 * pick_missing_mod_resources walks the provider's resources and chains those pickers, each
 * verified pick starting the next. Both return without a picker when the model, the provider or a
 * needed hook is absent.
 */
#include "launcher/shell/pickers/mod_resource_pickers.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "launcher/core/launcher_model.h"
#include "launcher/core/mods_status.h"
#include "launcher/shell/pickers/picker_request.h"

namespace {

// Splits on commas only, dropping empty pieces and keeping spaces: "*.sfc,,*.smc" gives {"*.sfc",
// "*.smc"}, and "" gives no patterns, which the request reads as no filter.
std::vector<std::string> split_patterns(const char* text) {
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = text;; ++p) {
        if (*p == ',' || *p == '\0') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
            if (*p == '\0') break;
        } else {
            part += *p;
        }
    }
    return parts;
}

}  // namespace

void pick_mod_resource(launcher_model* model, const std::string& package, const std::string& feature,
                       const mod_resource_info& resource, mod_resource_completion completion) {
    const mod_provider* provider = model ? model->mods : nullptr;
    if (!provider || !provider->provider_feature_resource_set_path) return;
    const std::string id = resource.id;
    const std::string label = resource.label;
    // The completion is stored in the picker request and can outlive `resource`, so its id and
    // label are captured as string copies. A null path is a cancel, reported as null and false
    // without touching the provider.
    picker_completion done = [model, provider, package, feature, id, label,
                              completion = std::move(completion)](const char* path) {
        if (!path) {
            if (completion) completion(nullptr, false);
            return;
        }
        const bool ok = provider->provider_feature_resource_set_path(provider->user_data, package.c_str(),
                                                                     feature.c_str(), id.c_str(), path) != 0;
        if (ok)
            std::snprintf(model->mods_status, sizeof model->mods_status, "%s verified. Changes apply on PLAY.",
                          label.c_str());
        else
            mods_status_set_error(model);
        if (completion) completion(path, ok);
    };
    const std::string format = resource.format;
    // Any other format, including an empty one, gets a file picker filtered by the resource's
    // patterns.
    if (format == "directory" || format == "folder") {
        request_select_folder(model, label, std::move(done));
    } else {
        request_open_file(model, label, split_patterns(resource.file_patterns), resource.file_description,
                          std::move(done));
    }
}

void pick_missing_mod_resources(launcher_model* model, const std::string& package, const std::string& feature,
                                int first) {
    const mod_provider* provider = model ? model->mods : nullptr;
    if (!provider || !provider->provider_feature_resource_count || !provider->provider_feature_resource_get ||
        !provider->provider_feature_resource_set_path)
        return;
    const int count = provider->provider_feature_resource_count(provider->user_data, package.c_str(), feature.c_str());
    // A negative start counts from 0, and resources the provider cannot fetch are skipped.
    for (int i = first < 0 ? 0 : first; i < count; ++i) {
        mod_resource_info resource{};
        if (!provider->provider_feature_resource_get(provider->user_data, package.c_str(), feature.c_str(), i,
                                                     &resource))
            continue;
        if (!resource.required || resource.path[0]) continue;
        const std::string label = resource.label;
        // Only a verified pick moves on to i + 1. A cancel leaves a note in the status, and a
        // refused path keeps the provider error; both end the chain.
        pick_mod_resource(model, package, feature, resource, [model, package, feature, i, label](const char* path, bool ok) {
            if (!path) {
                std::snprintf(model->mods_status, sizeof model->mods_status,
                              "%s not selected. Select it under Files before PLAY.", label.c_str());
            } else if (ok) {
                pick_missing_mod_resources(model, package, feature, i + 1);
            }
        });
        // At most one picker is opened per call; the rest follow from the completion.
        return;
    }
}
