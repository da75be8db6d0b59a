// The lobby's mod plan against this machine's mod catalog: the files the
// local player still has to select, and the labels behind a member's
// "files needed" report.
#pragma once
#include <string>
#include <vector>

#include "mods/provider/mod_provider.h"

struct launcher_model;
struct netplay_provider;
struct netplay_lobby_mod;

struct lobby_mod_requirement {
    std::string package_id;
    std::string feature_id;
    std::string mod_name;
    mod_resource_info resource;
};

std::vector<lobby_mod_requirement> lobby_mod_requirements(const launcher_model* model, const netplay_provider* np);
void lobby_mod_pending_resources(std::vector<lobby_mod_requirement>& list, const mod_provider* catalog,
                                 const netplay_lobby_mod& entry, const char* feature_id);
// The labels of what a member still has to select, joined by ", ".
std::string lobby_mod_files_text(const launcher_model* model, const char* files_needed);
void lobby_mod_missing_files(const mod_provider* catalog, const std::string& item, std::vector<std::string>& labels);
// The key of a requirement list: "package/feature/resource;" per entry.
std::string lobby_mod_files_key(const std::vector<lobby_mod_requirement>& list);
