#include "tests/support/fake_mod_provider.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

fake_mod_provider& self(void* user) { return *static_cast<fake_mod_provider*>(user); }

void maybe_raise(fake_mod_provider::raise kind, const std::string& text) {
    if (kind == fake_mod_provider::raise::std_error) throw std::runtime_error(text);
    if (kind == fake_mod_provider::raise::other) throw 42;
}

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

const char* error_text(void* user) { return self(user).error.c_str(); }

uint64_t query(void* user) {
    fake_mod_provider& p = self(user);
    maybe_raise(p.query_raises, p.raise_text);
    return p.query_value;
}

int32_t apply(void* user, const char* path) {
    fake_mod_provider& p = self(user);
    p.apply_calls++;
    p.last_path = path ? path : "(null)";
    maybe_raise(p.apply_raises, p.raise_text);
    return p.apply_result;
}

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

}  // namespace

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
