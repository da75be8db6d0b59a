// What the machine calls of the mod manager: the APU write filter, the
// synthetic SRAM size and the per-frame tick. The host installs them once at
// start-up.
#pragma once

void mod_runtime_install_machine_hooks();
