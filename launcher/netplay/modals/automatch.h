// Automatch: the footer action, the queue picker and the "Match found" offer.
#pragma once

struct launcher_model;
struct launcher_theme;
struct netplay_provider;

void netplay_automatch_action(const netplay_provider* np, bool queued, launcher_model* model);
void draw_automatch_modals(launcher_model* model, const launcher_theme* theme);
