// What the machine calls of the coverage capture. The host installs it once
// at start-up.
#pragma once

void coverage_install_machine_hooks();
