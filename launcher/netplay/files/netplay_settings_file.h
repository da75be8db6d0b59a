// The network settings file "saves/netplay/network settings" (lobby URL,
// advertised address, hosting port) and the advertised address list.
#pragma once

struct launcher_model;

constexpr const char* netplay_settings_path = "saves/netplay/network settings";

void netplay_settings_read(launcher_model* model);
// Replaces the file whole (never in place); false when it could not be
// written, which is said on standard error (the pages go on).
bool netplay_settings_write(launcher_model* model);
void netplay_refresh_interfaces(launcher_model* model);
void netplay_open_network_settings(launcher_model* model);
