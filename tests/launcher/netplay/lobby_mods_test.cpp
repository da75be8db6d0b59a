/*
 * Tests lobby_mod_requirements, lobby_mod_files_key and lobby_mod_files_text. They use a
 * mod_provider whose only filled entries read resources out of a file-level map keyed
 * "package/feature". Each test assigns that map before building its fixture, because the fixture's
 * lambdas look it up on every call. The fixture hosts a two-seat room, whose mod list the tests
 * then fill.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "launcher/netplay/session/lobby_mods.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/fake_netplay_provider.h"

namespace {

// A catalog of resources by "package/feature".
std::map<std::string, std::vector<mod_resource_info>> resources;

// Builds a zeroed resource; required and ok are 0 or 1.
mod_resource_info resource(const char* id, const char* label, int required, int ok) {
    mod_resource_info r{};
    std::strcpy(r.id, id);
    std::strcpy(r.label, label);
    r.required = required;
    r.ok = ok;
    return r;
}

// features is a comma-separated list of feature names within the package.
netplay_lobby_mod plan(const char* package, const char* features, int installed) {
    netplay_lobby_mod m{};
    std::strcpy(m.package_id, package);
    std::strcpy(m.name, package);
    std::strcpy(m.features, features);
    m.installed = installed;
    return m;
}

struct mods_fixture {
    std::unique_ptr<launcher_model> model = make_test_model();
    fake_netplay_provider np;
    mod_provider catalog{};
    mods_fixture() {
        model->netplay = &np.table;
        model->netplay_on = 1;
        // The lambdas capture nothing so they can convert to the provider's function pointers,
        // which is why the map lives at file scope. operator[] on an unknown key adds an empty
        // list, so the count is 0.
        catalog.provider_feature_resource_count = [](void*, const char* p, const char* f) {
            return int32_t(resources[std::string(p) + "/" + f].size());
        };
        catalog.provider_feature_resource_get = [](void*, const char* p, const char* f, int32_t i,
                                                   mod_resource_info* out) {
            auto& list = resources[std::string(p) + "/" + f];
            // An index out of range returns 0 and leaves out untouched.
            if (i < 0 || i >= int32_t(list.size())) return int32_t(0);
            *out = list[size_t(i)];
            return int32_t(1);
        };
        model->mods = &catalog;
        np.host_room("Host", 2);
    }
};

}  // namespace

// Only r1 is left. r2 is optional, r3 repeats the label "Other game ROM", r4 is already ok, and r5
// belongs to the uninstalled package q. The empty feature name between the commas adds nothing.
// The key writes package/feature/id followed by ';' for each entry.
TEST(LobbyMods, RequirementsSkipUninstalledEntriesAndRepeatedLabels) {
    resources = {{"p/a", {resource("r1", "Other game ROM", 1, 0), resource("r2", "Optional", 0, 0)}},
                 {"p/b", {resource("r3", "Other game ROM", 1, 0), resource("r4", "Done", 1, 1)}},
                 {"q/c", {resource("r5", "Never known", 1, 0)}}};
    mods_fixture f;
    f.np.room->mods = {plan("p", "a,,b", 1), plan("q", "c", 0)};
    const auto list = lobby_mod_requirements(f.model.get(), &f.np.table);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].resource.id, "r1");
    EXPECT_EQ(lobby_mod_files_key(list), "p/a/r1;");
    // Without a mods provider the list is empty.
    f.model->mods = nullptr;
    EXPECT_TRUE(lobby_mod_requirements(f.model.get(), &f.np.table).empty());
}

TEST(LobbyMods, FilesTextOfAMember) {
    resources = {{"p/a", {resource("r1", "Other game ROM", 1, 1), resource("r2", "BIOS", 1, 1)}},
                 {"p/b", {resource("r3", "Other game ROM", 1, 0)}},
                 {"p/none", {}}};
    mods_fixture f;
    // Unlike the requirements list, resources that are ok are named here. The result has three
    // names joined by ", ", and the label repeated by p/b appears only once.
    EXPECT_EQ(lobby_mod_files_text(f.model.get(), "p/a;p/b;;p/none;noslash"), "Other game ROM, BIOS, none");
    // An empty member list gives empty text.
    EXPECT_EQ(lobby_mod_files_text(f.model.get(), ""), "");
}
