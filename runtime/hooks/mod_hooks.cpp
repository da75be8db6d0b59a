/*
 * Holds the installed mod hooks; null, meaning no mods, at start.
 */
#include "runtime/hooks/mod_hooks.h"

const mod_hooks* machine_mods = nullptr;
