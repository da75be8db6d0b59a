// A netplay provider table for the launch hand-off: it accepts or refuses a
// launch record and hands out the session tests choose.
#pragma once
#include <string>

#include "launcher/netplay/netplay_provider.h"

struct fake_netplay_provider {
    netplay_provider table{};
    int accept_result = 0;       // nonzero refuses
    std::string refusal;         // written by a refusal
    int session_result = 1;      // np_session_get's answer
    netplay_session session{};   // handed out
    std::string error_code;      // np_error_code's text
    std::string record;          // the last record text seen
    int acks = 0;

    // A live session in seat 2 with id 77 by default.
    fake_netplay_provider();
};
