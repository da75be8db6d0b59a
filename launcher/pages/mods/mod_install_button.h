// "Install <extension>": picks a mod package archive and hands it to the
// provider; greyed when the provider cannot install.
#pragma once

struct launcher_model;

void draw_mod_install_button(launcher_model* model);
// The picker's completion: null (cancelled) changes nothing.
void mod_install_archive(launcher_model* model, const char* path);
