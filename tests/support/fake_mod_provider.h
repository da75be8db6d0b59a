// A mod provider table whose answers tests choose, over an in-memory
// catalog of packages and features. Slots can be removed one by one (by
// their position in the table) or made to fail; counters, the last path and
// the call log show what the launcher called.
#pragma once
#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "mods/provider/mod_provider.h"

struct fake_mod_option {
    mod_option_info info{};
    std::vector<mod_choice_info> choices;
};

struct fake_mod_package {
    mod_package_info info{};
    std::vector<mod_version_info> versions;
    std::vector<fake_mod_option> options;
};

struct fake_mod_feature {
    mod_feature_info info{};
    std::vector<fake_mod_option> options;
    std::vector<mod_resource_info> resources;
    std::vector<mod_diagnostic_info> diagnostics;
};

// Copies text into a fixed field, cut and terminated.
template <size_t N>
void fake_text(char (&field)[N], const std::string& text) {
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(field, n);
    field[n] = 0;
}

struct fake_mod_provider {
    enum class raise { nothing, std_error, other };

    mod_provider table{};
    int32_t commit_result = 1;
    int32_t netplay_commit_result = 1;
    std::string error;  // provider_error's text ("" answers "")
    int32_t apply_result = 1;
    uint64_t query_value = 7;
    raise query_raises = raise::nothing;
    raise apply_raises = raise::nothing;
    raise run_raises = raise::nothing;
    std::string raise_text = "disk full";
    int32_t run_result = 1;
    std::vector<float> run_fractions;   // reported in order by provider_prepare_run
    std::atomic<bool> run_hold{false};  // the run waits until cleared or cancelled
    std::atomic<int> commit_calls{0};
    std::atomic<int> netplay_commit_calls{0};
    std::atomic<int> apply_calls{0};
    std::atomic<int> run_calls{0};
    std::atomic<int> run_stopped{0};  // the progress callback answered 0
    std::string last_path;

    // The catalog the catalog slots answer from; a record's option_count
    // follows its options list.
    std::vector<fake_mod_package> packages;
    std::vector<fake_mod_feature> features;
    std::vector<mod_diagnostic_info> load_failures;
    std::set<int> failing;                // table positions whose calls fail (counts answer -1)
    std::set<std::string> refusing;       // feature ids provider_feature_enable refuses
    std::vector<std::string> calls;       // "feature_enable pkg feat 0", in order

    // Fills the table: commit and error always; the rest as asked.
    explicit fake_mod_provider(bool prepare_async = false, bool with_prepare = false, bool with_run = false);

    // Fills the catalog slots: package mode (the package slots only) or
    // feature mode (also features, diagnostics, resources, load failures
    // and the Quick Mods pin).
    void fill_catalog(bool feature_mode);
    // Empties one pointer-sized position of the table (30 clears both flags).
    void remove_slot(int position);

    fake_mod_package& add_package(const std::string& id, const std::string& name, const std::string& version = "1.0");
    fake_mod_feature& add_feature(const std::string& package, const std::string& id, const std::string& name,
                                  const std::string& group = "");
    static fake_mod_option make_option(int32_t type, const std::string& id, const std::string& label,
                                       const std::string& value);
    static mod_resource_info make_resource(const std::string& id, const std::string& label, bool required,
                                           const std::string& path, const std::string& format = "");
    // The call log joined with "|".
    std::string call_log() const;
};
