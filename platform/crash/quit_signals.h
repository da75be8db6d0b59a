// SIGHUP (a closed terminal) and SIGINT: the handler only sets a flag; the
// main loop sees it, saves and quits.
#pragma once

void platform_quit_signals_watch();
bool platform_quit_signal_received();
