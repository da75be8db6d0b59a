// The VSync row names the first enabled mod feature that forces VSync off.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "launcher/core/options/vsync_blocking_mod.h"
#include "mods/provider/mod_provider.h"
#include "tests/launcher/model_fixture.h"

namespace {

// One entry the fake provider reports; the integer flags are read as booleans by
// vsync_feature_get.
struct fake_feature {
    const char* id;
    const char* name;
    // filled is 0 for an entry that vsync_feature_get declines to fill: it returns 0 and leaves
    // out untouched, so the launcher must skip that index.
    int32_t enabled, forces_off, filled;
};
// Global because the provider callbacks receive only an unused context pointer; each table row
// assigns it before the call under test.
std::vector<fake_feature> features;

int32_t vsync_feature_count(void*) { return int32_t(features.size()); }
// Precondition: index must lie in 0..count-1, since it indexes the vector directly. The fields are
// copied with strcpy, so the test strings must fit mod_feature_info's buffers.
int32_t vsync_feature_get(void*, int32_t index, mod_feature_info* out) {
    const fake_feature& f = features[size_t(index)];
    if (!f.filled) return 0;
    std::strcpy(out->feature_id, f.id);
    std::strcpy(out->name, f.name);
    out->enabled = f.enabled;
    out->forces_vsync_off = f.forces_off;
    return 1;
}

TEST(VsyncBlockingMod, FirstEnabledFeatureThatForcesVsyncOff) {
    mod_provider provider{};
    provider.provider_feature_count = vsync_feature_count;
    provider.provider_feature_get = vsync_feature_get;
    auto model = make_test_model();
    // Checked before model->mods is set, so the provider-less model must yield nullptr.
    EXPECT_EQ(launcher_vsync_blocking_mod(model.get()), nullptr) << "no provider";
    model->mods = &provider;

    // The fifth row shows the search order: "hud" does not force VSync off, "Fast Mode" is the
    // first that does, so "B" is never reached. The last row shows an empty name falling back to
    // the feature id.
    struct row {
        std::vector<fake_feature> list;
        const char* expected;
    } rows[] = {
        {{}, nullptr},
        {{{"hud", "HUD", 1, 0, 1}}, nullptr},
        {{{"fast", "Fast Mode", 0, 1, 1}}, nullptr},
        {{{"fast", "Fast Mode", 1, 1, 0}}, nullptr},  // not filled
        {{{"hud", "HUD", 1, 0, 1}, {"fast", "Fast Mode", 1, 1, 1}, {"b", "B", 1, 1, 1}}, "Fast Mode"},
        {{{"unnamed", "", 1, 1, 1}}, "unnamed"},
    };
    for (const row& r : rows) {
        // Copying the row's list into the global is what the count and get callbacks then see.
        features = r.list;
        const char* got = launcher_vsync_blocking_mod(model.get());
        if (r.expected == nullptr) {
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got, r.expected);
        }
    }
    // features still holds the last row, which just returned "unnamed", so nullptr here can come
    // only from the cleared get slot.
    provider.provider_feature_get = nullptr;
    EXPECT_EQ(launcher_vsync_blocking_mod(model.get()), nullptr) << "a table without the slot";
}

}  // namespace
