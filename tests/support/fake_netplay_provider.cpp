#include "tests/support/fake_netplay_provider.h"

#include <cstring>

namespace {

fake_netplay_provider& self(void* user) { return *static_cast<fake_netplay_provider*>(user); }

int accept_record(void* user, const char* record, char* error, int error_size) {
    fake_netplay_provider& p = self(user);
    p.record = record ? record : "";
    if (p.accept_result && !p.refusal.empty() && error_size > 0) {
        std::strncpy(error, p.refusal.c_str(), size_t(error_size) - 1);
        error[error_size - 1] = 0;
    }
    return p.accept_result;
}

int session_get(void* user, netplay_session* session) {
    fake_netplay_provider& p = self(user);
    *session = p.session;
    return p.session_result;
}

void match_ack(void* user) { self(user).acks++; }

const char* error_code_text(void* user) { return self(user).error_code.c_str(); }

}  // namespace

fake_netplay_provider::fake_netplay_provider() {
    table.user_data = this;
    table.np_accept_launch_record = accept_record;
    table.np_session_get = session_get;
    table.np_match_ack = match_ack;
    table.np_error_code = error_code_text;
    session.active = 1;
    session.local_seat = 2;
    session.session_id = 77;
}
