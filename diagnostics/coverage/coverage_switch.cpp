// The capture switch. The environment is read once; the setters may come at
// any time, and turning capture off writes the last checkpoint first.
#include "diagnostics/coverage/coverage_switch.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "diagnostics/coverage/coverage_internal.h"
#include "diagnostics/coverage/coverage_session.h"
#include "platform/env.h"

namespace {

// game_default and mod_request hold 0 or 1; config_value and launch_value hold -1 when not given,
// else 0 or 1; evaluated stays false until the first refresh.
struct switch_state {
    int game_default = 0;
    int mod_request = 0;
    int config_value = -1;
    int launch_value = -1;
    int expose = 0;
    int enabled = 0;
    bool evaluated = false;
    const char* source = "default";
};

// The environment's say: -1 none, else the value, with its source text.
struct environment_say {
    bool read = false;
    int value = -1;
    const char* source = nullptr;
};

switch_state state;
environment_say environment;

// OSTREL_TIER2_CAPTURE wins over OSTREL_TIER2 when non-empty; words match without regard to case,
// and a value of 8 or more characters is ignored without a message. With no valid value, a journal
// path other than "0" turns capture on.
void read_environment() {
    environment.read = true;
    const char* text = platform_getenv("OSTREL_TIER2_CAPTURE");
    if (text == nullptr || text[0] == '\0') text = platform_getenv("OSTREL_TIER2");
    if (text != nullptr && text[0] != '\0' && std::strlen(text) < 8) {
        char lower[8] = {};
        for (size_t i = 0; text[i] != '\0'; i++) lower[i] = char(std::tolower(static_cast<unsigned char>(text[i])));
        for (const char* yes : {"1", "true", "on", "yes"})
            if (std::strcmp(lower, yes) == 0) environment.value = 1;
        for (const char* no : {"0", "false", "off", "no"})
            if (std::strcmp(lower, no) == 0) environment.value = 0;
        if (environment.value >= 0) {
            environment.source = "environment";
            return;
        }
        std::fprintf(stderr, "[coverage] invalid boolean '%s'; override ignored\n", lower);
    }
    const char* journal = platform_getenv("OSTREL_TIER2_JOURNAL");
    if (journal != nullptr && journal[0] != '\0' && std::strcmp(journal, "0") != 0) {
        environment.value = 1;
        environment.source = "journal environment";
    }
}

}  // namespace

void tier2_refresh_enabled() {
    if (!environment.read) read_environment();
    // Sources apply weakest first, each overwriting decision and source: game default or mod,
    // config, environment, launch. E.g. mod 1, config 0, no environment and launch -1 give off
    // with source config.
    state.source = state.mod_request ? "mod" : "default";
    int decision = (state.game_default || state.mod_request) ? 1 : 0;
    if (state.config_value >= 0) {
        decision = state.config_value != 0;
        state.source = "config";
    }
    if (environment.value >= 0) {
        decision = environment.value;
        state.source = environment.source;
    }
    if (state.launch_value >= 0) {
        decision = state.launch_value != 0;
        state.source = "launch";
    }
    // On a change from on to off, the hook and the flush run before state.enabled changes, so a
    // checkpoint they write still passes tier2_enabled().
    if (state.enabled && !decision) {
        // The runtime's last checkpoint still sees capture on.
        tier2_call_flush_hook();
        tier2_journal_flush();
    }
    if (decision) tier2_forget_preparation_made_while_off();
    state.enabled = decision;
    state.evaluated = true;
    tier2_capture_on = uint8_t(decision);
}

void tier2_set_launch(int expose, int config_value, int launch_value) {
    state.expose = expose != 0;
    // Any negative value means not given; other values are folded to 0 or 1.
    state.config_value = config_value < 0 ? -1 : (config_value != 0);
    state.launch_value = launch_value < 0 ? -1 : (launch_value != 0);
    tier2_refresh_enabled();
}

void tier2_set_game_default(int flag) {
    state.game_default = flag != 0;
    tier2_refresh_enabled();
}

void tier2_set_mod_request(int flag) {
    state.mod_request = flag != 0;
    tier2_refresh_enabled();
}

// Later calls return the stored decision, which changes only through the setters or a refresh.
int tier2_enabled() {
    if (!state.evaluated) tier2_refresh_enabled();
    return state.enabled;
}

const char* tier2_source() { return state.source; }

int tier2_launch_flag() { return state.expose; }

void tier2_switch_reset() {
    state = switch_state{};
    environment = environment_say{};
    tier2_capture_on = 0;
}
