// Starting a match: the host's PLAY, the launch gate every launcher runs
// once the provider agreed a start, and the local seat for the controller
// page.
#pragma once

struct launcher_model;
struct netplay_provider;

// Latencies above this are not real and would overflow the delay formula.
constexpr int netplay_latency_cap_ms = 60000;

// The input delay chosen at start from the highest peer latency.
int netplay_auto_delay(int latency_ms, bool rollback);
// The input prediction that goes with a delay.
int netplay_auto_prediction(int delay);

void netplay_start_match(launcher_model* model, const netplay_provider* np);
void netplay_launch_gate(launcher_model* model);
int netplay_local_seat(const launcher_model* model);
