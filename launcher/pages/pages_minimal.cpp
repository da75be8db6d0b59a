#include "launcher/pages/pages_minimal.h"

#include "launcher/shell/widgets.h"

void draw_lobby_browser(launcher_model*, const launcher_theme*) { section_header("LOBBIES"); }
void draw_lobby_room(launcher_model*, const launcher_theme*) { section_header("LOBBY"); }
void draw_netplay_hub(launcher_model*, const launcher_theme*) { section_header("NETPLAY"); }
void draw_netplay_signin(launcher_model*, const launcher_theme*) { section_header("SIGN IN"); }
