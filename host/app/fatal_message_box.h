// How the desktop host reports a fatal condition: the crash report keeps the
// text and, where someone can see it, an error box shows it.
#pragma once

// Installs both hooks of host_fatal; called first thing at start-up.
void host_fatal_install_hooks();

// Message boxes are off in tests and headless runs.
void host_fatal_set_message_box(bool enabled);
// Title of the message box: the window title.
void host_fatal_set_title(const char* title);
