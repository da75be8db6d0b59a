// The config.ini import and export entry points until they land (they
// replace this file): nothing is read or written.
#pragma once

struct launcher_settings;
struct launcher_config;

void config_ini_import(launcher_settings* settings, const launcher_config* config);
void config_ini_export(const launcher_settings* current, const launcher_settings* baseline,
                       const launcher_config* config);
