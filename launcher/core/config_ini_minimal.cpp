/*
 * Both bodies are empty, so config.ini is neither read nor written.
 */
#include "launcher/core/config_ini_minimal.h"

void config_ini_import(launcher_settings*, const launcher_config*) {}

void config_ini_export(const launcher_settings*, const launcher_settings*, const launcher_config*) {}
