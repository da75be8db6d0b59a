/*
 * The table callbacks behind fake_mod_provider, as free functions that recover the provider from
 * the table's user_data. The constructor sets the commit, error and prepare slots, fill_catalog
 * adds the catalog slots, and remove_slot zeroes one again. Catalog reads answer from the
 * packages, features and load_failures vectors; changing calls first log themselves in calls, then
 * consult failing through fails(), which also sets the text provider_error returns. Query, apply
 * and run can throw as the raise settings choose.
 */
#include "tests/support/fake_mod_provider.h"

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

// user is the table's user_data, which the constructor sets to the provider itself, so the
// provider must outlive any use of the table.
fake_mod_provider& self(void* user) { return *static_cast<fake_mod_provider*>(user); }

// raise::nothing returns normally; raise::other throws an int, to exercise the path for exceptions
// not derived from std::exception.
void maybe_raise(fake_mod_provider::raise kind, const std::string& text) {
    if (kind == fake_mod_provider::raise::std_error) throw std::runtime_error(text);
    if (kind == fake_mod_provider::raise::other) throw 42;
}

// A null path is recorded as "(null)"; commit, netplay_commit and apply share last_path, so
// whichever ran last wins.
int32_t commit(void* user, const char* path) {
    fake_mod_provider& p = self(user);
    p.commit_calls++;
    p.last_path = path ? path : "(null)";
    return p.commit_result;
}

int32_t netplay_commit(void* user, const char* path) {
    fake_mod_provider& p = self(user);
    p.netplay_commit_calls++;
    p.last_path = path ? path : "(null)";
    return p.netplay_commit_result;
}

// The pointer is into error and stays valid only until error is next assigned, for example by a
// failing slot.
const char* error_text(void* user) { return self(user).error.c_str(); }

uint64_t query(void* user) {
    fake_mod_provider& p = self(user);
    maybe_raise(p.query_raises, p.raise_text);
    return p.query_value;
}

// The call is counted and its path recorded before any throw, so a throwing apply still shows in
// apply_calls and last_path.
int32_t apply(void* user, const char* path) {
    fake_mod_provider& p = self(user);
    p.apply_calls++;
    p.last_path = path ? path : "(null)";
    maybe_raise(p.apply_raises, p.raise_text);
    return p.apply_result;
}

// Reports each run fraction with "step", then keeps reporting -1 "waiting" about every millisecond
// while run_hold is set; any 0 from progress stops with 0 and counts run_stopped. Example:
// fractions {0.5, 1.0} and a callback refusing the second give two calls, run_stopped 1 and no
// raise. progress must not be null.
int32_t run(void* user, const char* path, mod_prepare_progress_fn progress, void* progress_user) {
    fake_mod_provider& p = self(user);
    p.run_calls++;
    for (float fraction : p.run_fractions) {
        if (!progress(progress_user, fraction, "step")) {
            p.run_stopped++;
            return 0;
        }
    }
    while (p.run_hold) {
        if (!progress(progress_user, -1, "waiting")) {
            p.run_stopped++;
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    maybe_raise(p.run_raises, p.raise_text);
    return p.run_result;
}

// The catalog slots. A failing slot sets the error text "slot N failed".
bool fails(fake_mod_provider& p, int position) {
    // position is the table position tests put in failing; each callback passes its own constant.
    if (!p.failing.count(position)) return false;
    p.error = "slot " + std::to_string(position) + " failed";
    return true;
}

std::string text(const char* value) { return value ? value : "(null)"; }

// A null id finds nothing; with duplicate ids the first package wins.
fake_mod_package* find_package(fake_mod_provider& p, const char* id) {
    for (fake_mod_package& package : p.packages)
        if (id && std::strcmp(package.info.id, id) == 0) return &package;
    return nullptr;
}

// Both package and feature id must match, so one feature id may appear under several packages.
fake_mod_feature* find_feature(fake_mod_provider& p, const char* package, const char* id) {
    for (fake_mod_feature& feature : p.features)
        if (package && id && std::strcmp(feature.info.package_id, package) == 0 &&
            std::strcmp(feature.info.feature_id, id) == 0)
            return &feature;
    return nullptr;
}

fake_mod_option* find_option(std::vector<fake_mod_option>& options, const char* id) {
    for (fake_mod_option& option : options)
        if (id && std::strcmp(option.info.id, id) == 0) return &option;
    return nullptr;
}

// An index out of range or a null out answers 0 and writes nothing.
template <typename T>
int32_t copy_at(const std::vector<T>& items, int32_t index, T* out) {
    if (index < 0 || size_t(index) >= items.size() || !out) return 0;
    *out = items[size_t(index)];
    return 1;
}

int32_t package_count(void* user) {
    fake_mod_provider& p = self(user);
    return fails(p, 1) ? -1 : int32_t(p.packages.size());
}

// option_count is taken from the options vector, overriding whatever the stored info holds.
int32_t package_get(void* user, int32_t index, mod_package_info* out) {
    fake_mod_provider& p = self(user);
    if (fails(p, 2) || index < 0 || size_t(index) >= p.packages.size()) return 0;
    *out = p.packages[size_t(index)].info;
    out->option_count = int32_t(p.packages[size_t(index)].options.size());
    return 1;
}

int32_t option_get(void* user, const char* package, int32_t index, mod_option_info* out) {
    fake_mod_provider& p = self(user);
    fake_mod_package* found = find_package(p, package);
    // fails(p, 3) is tested first, so a failing slot sets its error text even when the package is
    // unknown.
    if (fails(p, 3) || !found || index < 0 || size_t(index) >= found->options.size()) return 0;
    *out = found->options[size_t(index)].info;
    return 1;
}

int32_t choice_get(void* user, const char* package, const char* option, int32_t index, mod_choice_info* out) {
    fake_mod_provider& p = self(user);
    fake_mod_package* found = find_package(p, package);
    fake_mod_option* o = found ? find_option(found->options, option) : nullptr;
    return fails(p, 4) || !o ? 0 : copy_at(o->choices, index, out);
}

int32_t version_count(void* user, const char* package) {
    fake_mod_provider& p = self(user);
    fake_mod_package* found = find_package(p, package);
    // A failing slot answers -1, but an unknown package answers 0 versions.
    return fails(p, 5) ? -1 : found ? int32_t(found->versions.size()) : 0;
}

int32_t version_get(void* user, const char* package, int32_t index, mod_version_info* out) {
    fake_mod_provider& p = self(user);
    fake_mod_package* found = find_package(p, package);
    return fails(p, 6) || !found ? 0 : copy_at(found->versions, index, out);
}

// Logged before the failure check, so failed installs still appear in the call log; the catalog is
// not changed.
int32_t install(void* user, const char* path) {
    fake_mod_provider& p = self(user);
    p.calls.push_back("install " + text(path));
    return fails(p, 7) ? 0 : 1;
}

// Only the first package with that id is erased; its features stay in features. An id not found
// sets "no such package".
int32_t remove_package(void* user, const char* package, const char* version) {
    fake_mod_provider& p = self(user);
    p.calls.push_back("remove " + text(package) + " " + text(version));
    if (fails(p, 8)) return 0;
    for (size_t i = 0; i < p.packages.size(); ++i)
        if (std::strcmp(p.packages[i].info.id, package) == 0) {
            p.packages.erase(p.packages.begin() + long(i));
            return 1;
        }
    p.error = "no such package";
    return 0;
}

int32_t enable_package(void* user, const char* package, int32_t enable) {
    fake_mod_provider& p = self(user);
    p.calls.push_back("enable " + text(package) + " " + std::to_string(enable));
    fake_mod_package* found = find_package(p, package);
    if (fails(p, 9) || !found) return 0;
    // The enable value is stored as passed, not reduced to 0 or 1.
    found->info.enabled = enable;
    return 1;
}

int32_t select_version(void* user, const char* package, const char* version) {
    fake_mod_provider& p = self(user);
    p.calls.push_back("select " + text(package) + " " + text(version));
    fake_mod_package* found = find_package(p, package);
    if (fails(p, 10) || !found) return 0;
    // Every version's active flag is rewritten: only versions whose text equals the one asked for
    // end up active. With "1.0" and "2.0", selecting "2.0" clears 1.0 and sets 2.0; a text
    // matching none leaves no version active but still becomes info.version.
    for (mod_version_info& v : found->versions) v.active = std::strcmp(v.version, version) == 0;
    fake_text(found->info.version, version);
    return 1;
}

int32_t set_option(void* user, const char* package, const char* option, const char* value) {
    fake_mod_provider& p = self(user);
    p.calls.push_back("set_option " + text(package) + " " + text(option) + " " + text(value));
    fake_mod_package* found = find_package(p, package);
    fake_mod_option* o = found ? find_option(found->options, option) : nullptr;
    if (fails(p, 11) || !o) return 0;
    // fake_text cuts the value to the field's size.
    fake_text(o->info.value, value);
    return 1;
}

int32_t feature_count(void* user) {
    fake_mod_provider& p = self(user);
    // Feature slots use positions 14 to 21, 25 to 29 and 33, as their fails() calls show.
    return fails(p, 14) ? -1 : int32_t(p.features.size());
}

int32_t feature_get(void* user, int32_t index, mod_feature_info* out) {
    fake_mod_provider& p = self(user);
    if (fails(p, 15) || index < 0 || size_t(index) >= p.features.size()) return 0;
    *out = p.features[size_t(index)].info;
    // As with packages, option_count follows the options vector.
    out->option_count = int32_t(p.features[size_t(index)].options.size());
    return 1;
}

int32_t feature_option_get(void* user, const char* package, const char* feature, int32_t index,
                           mod_option_info* out) {
    fake_mod_provider& p = self(user);
    fake_mod_feature* found = find_feature(p, package, feature);
    if (fails(p, 16) || !found || index < 0 || size_t(index) >= found->options.size()) return 0;
    *out = found->options[size_t(index)].info;
    return 1;
}

int32_t feature_choice_get(void* user, const char* package, const char* feature, const char* option,
                           int32_t index, mod_choice_info* out) {
    fake_mod_provider& p = self(user);
    fake_mod_feature* found = find_feature(p, package, feature);
    fake_mod_option* o = found ? find_option(found->options, option) : nullptr;
    return fails(p, 17) || !o ? 0 : copy_at(o->choices, index, out);
}

int32_t feature_enable(void* user, const char* package, const char* feature, int32_t enable) {
    fake_mod_provider& p = self(user);
    p.calls.push_back("feature_enable " + text(package) + " " + text(feature) + " " + std::to_string(enable));
    fake_mod_feature* found = find_feature(p, package, feature);
    if (fails(p, 18) || !found) return 0;
    // Refusal is checked by feature id alone, after the lookup succeeds, and sets its own error
    // text; found being set also means feature is not null here.
    if (p.refusing.count(feature)) {
        p.error = text(feature) + " cannot change now";
        return 0;
    }
    found->info.enabled = enable;
    return 1;
}

int32_t feature_set_option(void* user, const char* package, const char* feature, const char* option,
                           const char* value) {
    fake_mod_provider& p = self(user);
    p.calls.push_back("feature_set_option " + text(package) + " " + text(feature) + " " + text(option) + " " +
                      text(value));
    fake_mod_feature* found = find_feature(p, package, feature);
    fake_mod_option* o = found ? find_option(found->options, option) : nullptr;
    // The option must exist under the feature; a missing one answers 0 without error text.
    if (fails(p, 19) || !o) return 0;
    fake_text(o->info.value, value);
    return 1;
}

int32_t diagnostic_count(void* user, const char* package, const char* feature) {
    fake_mod_provider& p = self(user);
    fake_mod_feature* found = find_feature(p, package, feature);
    // A failing slot answers -1, an unknown feature 0.
    return fails(p, 20) ? -1 : found ? int32_t(found->diagnostics.size()) : 0;
}

int32_t diagnostic_get(void* user, const char* package, const char* feature, int32_t index,
                       mod_diagnostic_info* out) {
    fake_mod_provider& p = self(user);
    fake_mod_feature* found = find_feature(p, package, feature);
    return fails(p, 21) || !found ? 0 : copy_at(found->diagnostics, index, out);
}

int32_t resource_count(void* user, const char* package, const char* feature) {
    fake_mod_provider& p = self(user);
    fake_mod_feature* found = find_feature(p, package, feature);
    return fails(p, 25) ? -1 : found ? int32_t(found->resources.size()) : 0;
}

int32_t resource_get(void* user, const char* package, const char* feature, int32_t index, mod_resource_info* out) {
    fake_mod_provider& p = self(user);
    fake_mod_feature* found = find_feature(p, package, feature);
    return fails(p, 26) || !found ? 0 : copy_at(found->resources, index, out);
}

int32_t resource_set_path(void* user, const char* package, const char* feature, const char* resource,
                          const char* path) {
    fake_mod_provider& p = self(user);
    // The path is bracketed in the log so an empty path still shows.
    p.calls.push_back("resource_set_path " + text(package) + " " + text(feature) + " " + text(resource) + " [" +
                      text(path) + "]");
    fake_mod_feature* found = find_feature(p, package, feature);
    if (fails(p, 27) || !found) return 0;
    for (mod_resource_info& r : found->resources)
        if (std::strcmp(r.id, resource) == 0) {
            fake_text(r.path, path);
            return 1;
        }
    // An unknown resource id answers 0 and leaves error as it was.
    return 0;
}

int32_t load_failure_count(void* user) {
    fake_mod_provider& p = self(user);
    // Load failures are a separate list, not derived from packages or features.
    return fails(p, 28) ? -1 : int32_t(p.load_failures.size());
}

int32_t load_failure_get(void* user, int32_t index, mod_diagnostic_info* out) {
    fake_mod_provider& p = self(user);
    return fails(p, 29) ? 0 : copy_at(p.load_failures, index, out);
}

int32_t set_quick(void* user, const char* package, const char* feature, int32_t pinned) {
    fake_mod_provider& p = self(user);
    p.calls.push_back("set_quick " + text(package) + " " + text(feature) + " " + std::to_string(pinned));
    fake_mod_feature* found = find_feature(p, package, feature);
    if (fails(p, 33) || !found) return 0;
    // pinned is stored as given in quick_pin.
    found->info.quick_pin = pinned;
    return 1;
}

}  // namespace

// commit, error and netplay commit are always set; the prepare query and apply slots only with
// with_prepare, and the run slot only with with_run, independently of each other.
fake_mod_provider::fake_mod_provider(bool prepare_async, bool with_prepare, bool with_run) {
    table.user_data = this;
    table.provider_commit = commit;
    table.provider_error = error_text;
    table.provider_netplay_commit = netplay_commit;
    table.prepare_async = prepare_async ? 1 : 0;
    if (with_prepare) {
        table.provider_prepare_query = query;
        table.provider_prepare_apply = apply;
    }
    if (with_run) table.provider_prepare_run = run;
}

// Package slots and the archive extension are always set; the feature slots are added only in
// feature mode. Slots that were removed before are set again by this call.
void fake_mod_provider::fill_catalog(bool feature_mode) {
    table.provider_package_count = package_count;
    table.provider_package_get = package_get;
    table.provider_option_get = option_get;
    table.provider_choice_get = choice_get;
    table.provider_version_count = version_count;
    table.provider_version_get = version_get;
    table.provider_install = install;
    table.provider_remove = remove_package;
    table.provider_enable = enable_package;
    table.provider_select = select_version;
    table.provider_set_option = set_option;
    // String literals have static storage, so these pointers stay valid for the table's whole
    // life.
    table.archive_extension = ".rededed";
    table.archive_description = "Test mod package (.rededed)";
    if (!feature_mode) return;
    table.provider_feature_count = feature_count;
    table.provider_feature_get = feature_get;
    table.provider_feature_option_get = feature_option_get;
    table.provider_feature_choice_get = feature_choice_get;
    table.provider_feature_enable = feature_enable;
    table.provider_feature_set_option = feature_set_option;
    table.provider_diagnostic_count = diagnostic_count;
    table.provider_diagnostic_get = diagnostic_get;
    table.provider_feature_resource_count = resource_count;
    table.provider_feature_resource_get = resource_get;
    table.provider_feature_resource_set_path = resource_set_path;
    table.provider_load_failure_count = load_failure_count;
    table.provider_load_failure_get = load_failure_get;
    table.provider_feature_set_quick = set_quick;
}

// position counts pointer-sized slots and mod_provider_position gives its byte offset in the
// table; position 0 and positions at or past mod_provider_position_count are ignored.
void fake_mod_provider::remove_slot(int position) {
    if (position <= 0 || position >= mod_provider_position_count) return;
    std::memset(reinterpret_cast<char*>(&table) + mod_provider_position(position), 0, sizeof(void*));
}

// The package starts removable, with one version that is active, removable and equal to
// info.version. The returned reference points into packages, so a later add_package can invalidate
// it.
fake_mod_package& fake_mod_provider::add_package(const std::string& id, const std::string& name,
                                                 const std::string& version) {
    fake_mod_package& package = packages.emplace_back();
    fake_text(package.info.id, id);
    fake_text(package.info.name, name);
    fake_text(package.info.version, version);
    package.info.removable = 1;
    mod_version_info v{};
    fake_text(v.version, version);
    v.active = 1;
    v.removable = 1;
    package.versions.push_back(v);
    return package;
}

// Package name and version are copied only when the owning package was added earlier; otherwise
// they stay empty. The returned reference is invalidated like add_package's.
fake_mod_feature& fake_mod_provider::add_feature(const std::string& package, const std::string& id,
                                                 const std::string& name, const std::string& group) {
    fake_mod_feature& feature = features.emplace_back();
    fake_text(feature.info.package_id, package);
    fake_text(feature.info.feature_id, id);
    fake_text(feature.info.name, name);
    fake_text(feature.info.group, group);
    if (const fake_mod_package* owner = find_package(*this, package.c_str())) {
        fake_text(feature.info.package_name, owner->info.name);
        fake_text(feature.info.version, owner->info.version);
    }
    return feature;
}

// Fields not set here stay zero; max 100 and step 1 give numeric options a usable range, and
// choices start empty.
fake_mod_option fake_mod_provider::make_option(int32_t type, const std::string& id, const std::string& label,
                                               const std::string& value) {
    fake_mod_option option;
    option.info.type = type;
    fake_text(option.info.id, id);
    fake_text(option.info.label, label);
    fake_text(option.info.value, value);
    option.info.max = 100;
    option.info.step = 1;
    return option;
}

mod_resource_info fake_mod_provider::make_resource(const std::string& id, const std::string& label, bool required,
                                                   const std::string& path, const std::string& format) {
    mod_resource_info r{};
    fake_text(r.id, id);
    fake_text(r.label, label);
    fake_text(r.path, path);
    fake_text(r.format, format);
    // required is stored as 1 or 0.
    r.required = required ? 1 : 0;
    return r;
}

std::string fake_mod_provider::call_log() const {
    std::string log;
    // No separator before the first entry: "install a" then "remove a 1.0" give "install a|remove
    // a 1.0", and no calls give "".
    for (const std::string& call : calls) log += (log.empty() ? "" : "|") + call;
    return log;
}
