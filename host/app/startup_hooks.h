// Wires the host commands to the window, the machine and the save states.
#pragma once

void startup_install_command_hooks();
