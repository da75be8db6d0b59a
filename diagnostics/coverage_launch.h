// Launch-time options of the coverage capture.
#pragma once

// Stores the launch-time coverage options: the expose flag, the configured
// capture value (-1 none) and the command-line capture value (-1 none).
void tier2_set_launch(int expose_mod, int configured_capture, int command_line_capture);
