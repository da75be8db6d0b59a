// A mod provider table whose answers tests choose. Slots can be left out;
// counters and the last path show what the launcher called.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "mods/mod_provider.h"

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

    // Fills the table: commit and error always; the rest as asked.
    explicit fake_mod_provider(bool prepare_async = false, bool with_prepare = false, bool with_run = false);
};
