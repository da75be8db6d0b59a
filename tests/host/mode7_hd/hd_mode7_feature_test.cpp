/*
 * Checks hd_mode7_wrap_provider, which wraps an optional mod provider table and adds one built-in
 * package, snes-hd-mode7, with one feature, gpu-mode7. That feature's enable flag and scale option
 * read and write g_config. fake_manager and the real_* functions form a provider with two packages
 * and one feature, and they store the last call and index they receive so tests can see what was
 * forwarded. The built-in entry follows the real entries in both lists, and calls for other
 * package ids go to the real provider. Each wrap replaces the previous one, and SetUp and TearDown
 * reset the mode7 settings the built-in entry changes.
 */
#include "host/mode7_hd/hd_mode7_feature.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/config/host_config.h"

namespace {

// A real provider with two packages and one feature that records what
// reached it.
struct fake_manager {
    // Names the last call received; for enable, feature_set and commit the arguments are included
    // in the text.
    std::string last_call;
    // -100 marks that no get call has arrived yet.
    int last_index = -100;
};

int32_t real_package_count(void*) { return 2; }
// Writes real-<index> whenever out is given, even for indexes out of range, but returns 1 only for
// 0 and 1.
int32_t real_package_get(void* user, int32_t index, mod_package_info* out) {
    auto* m = static_cast<fake_manager*>(user);
    m->last_call = "package_get";
    m->last_index = index;
    if (out) std::snprintf(out->id, sizeof out->id, "real-%d", index);
    return index >= 0 && index < 2;
}
int32_t real_feature_count(void*) { return 1; }
int32_t real_feature_get(void* user, int32_t index, mod_feature_info*) {
    auto* m = static_cast<fake_manager*>(user);
    m->last_call = "feature_get";
    m->last_index = index;
    return index == 0;
}
int32_t real_package_enable(void* user, const char* package, int32_t) {
    static_cast<fake_manager*>(user)->last_call = std::string("enable ") + package;
    return 1;
}
int32_t real_feature_set_option(void* user, const char* package, const char* feature,
                                const char* key, const char* value) {
    // A null feature is written as "-", so a package-level call can be told apart in last_call.
    static_cast<fake_manager*>(user)->last_call = std::string("feature_set ") + package + "/" +
                                                  (feature ? feature : "-") + " " + key + "=" +
                                                  value;
    return 1;
}
int32_t real_commit(void* user, const char* rom_path) {
    static_cast<fake_manager*>(user)->last_call =
        std::string("commit ") + (rom_path ? rom_path : "(null)");
    // Returns 0 so a forwarded commit differs from the wrapper's own answer of 1 when no real
    // provider exists.
    return 0;
}

class HdMode7Feature : public ::testing::Test {
protected:
    void SetUp() override {
        g_config.mode7_enabled = 1;
        g_config.mode7_scale = 8;
        config_dirty = 0;
        // Zeroing the table first leaves every slot not assigned below null, such as
        // provider_set_option, which the forwarding test expects to answer 0.
        std::memset(&real, 0, sizeof real);
        real.user_data = &manager;
        real.provider_package_count = real_package_count;
        real.provider_package_get = real_package_get;
        real.provider_feature_count = real_feature_count;
        real.provider_feature_get = real_feature_get;
        real.provider_enable = real_package_enable;
        real.provider_feature_set_option = real_feature_set_option;
        real.provider_commit = real_commit;
    }
    void TearDown() override {
        g_config.mode7_enabled = 1;
        g_config.mode7_scale = 8;
        config_dirty = 0;
    }
    fake_manager manager;
    mod_provider real;
};

TEST_F(HdMode7Feature, WithoutARealProviderOnlyTheBuiltInEntryExists) {
    const mod_provider* p = hd_mode7_wrap_provider(nullptr);
    EXPECT_EQ(p->user_data, nullptr);
    EXPECT_EQ(p->provider_package_count(p->user_data), 1);
    EXPECT_EQ(p->provider_feature_count(p->user_data), 1);
    mod_package_info package;
    // Filling with 0x55 shows that the built-in record writes its own terminators and zero padding
    // rather than relying on a cleared buffer.
    std::memset(&package, 0x55, sizeof package);
    ASSERT_EQ(p->provider_package_get(p->user_data, 0, &package), 1);
    EXPECT_STREQ(package.id, "snes-hd-mode7");
    EXPECT_STREQ(package.version, "1");
    EXPECT_STREQ(package.name, "High-resolution Mode 7");
    EXPECT_EQ(std::string(package.description).rfind("Sample rotating and perspective", 0), 0u);
    EXPECT_EQ(package.enabled, 1);
    EXPECT_EQ(package.option_count, 1);
    EXPECT_EQ(package.description[sizeof package.description - 1], 0) << "zero-filled";
    // Without a real provider only index 0 exists, and a null out pointer returns 0 even for that
    // valid index.
    EXPECT_EQ(p->provider_package_get(p->user_data, 1, &package), 0);
    EXPECT_EQ(p->provider_package_get(p->user_data, 0, nullptr), 0);
    mod_feature_info feature;
    ASSERT_EQ(p->provider_feature_get(p->user_data, 0, &feature), 1);
    EXPECT_STREQ(feature.feature_id, "gpu-mode7");
    EXPECT_STREQ(feature.package_id, "snes-hd-mode7");
    EXPECT_STREQ(feature.name, "High-resolution Mode 7");
    EXPECT_STREQ(feature.package_name, "High-resolution Mode 7");
    EXPECT_STREQ(feature.group, "Presentation");
    EXPECT_STREQ(feature.status, "Enabled");
    // The status text and enabled flag are read from g_config on each get, not fixed at wrap time.
    g_config.mode7_enabled = 0;
    p->provider_feature_get(p->user_data, 0, &feature);
    EXPECT_STREQ(feature.status, "Native resolution");
    EXPECT_EQ(feature.enabled, 0);
    // With no real provider, commit reports success and enabling an unknown package id fails.
    EXPECT_EQ(p->provider_commit(p->user_data, "game.sfc"), 1) << "no real commit: success";
    EXPECT_EQ(p->provider_enable(p->user_data, "other", 1), 0);
}

TEST_F(HdMode7Feature, BuiltInEntryComesAfterTheRealOnesAndTheRestIsForwarded) {
    const mod_provider* p = hd_mode7_wrap_provider(&real);
    EXPECT_EQ(p->user_data, &manager);
    // Each count gains one for the built-in entry: two real packages plus one, and one real
    // feature plus one.
    EXPECT_EQ(p->provider_package_count(p->user_data), 3);
    EXPECT_EQ(p->provider_feature_count(p->user_data), 2);
    mod_package_info package{};
    EXPECT_EQ(p->provider_package_get(p->user_data, 1, &package), 1);
    EXPECT_STREQ(package.id, "real-1");
    EXPECT_EQ(p->provider_package_get(p->user_data, 2, &package), 1);
    EXPECT_STREQ(package.id, "snes-hd-mode7");
    // Past the built-in index: forwarded unchanged.
    manager.last_call.clear();
    EXPECT_EQ(p->provider_package_get(p->user_data, 3, &package), 0);
    EXPECT_EQ(manager.last_call, "package_get");
    EXPECT_EQ(manager.last_index, 3);
    mod_feature_info feature{};
    EXPECT_EQ(p->provider_feature_get(p->user_data, 1, &feature), 1);
    EXPECT_STREQ(feature.feature_id, "gpu-mode7");
    // Index 0 lies below the built-in index, so it reaches the real provider, as last_call
    // confirms.
    EXPECT_EQ(p->provider_feature_get(p->user_data, 0, &feature), 1);
    EXPECT_EQ(manager.last_call, "feature_get");

    EXPECT_EQ(p->provider_enable(p->user_data, "real-0", 0), 1);
    EXPECT_EQ(manager.last_call, "enable real-0");
    EXPECT_EQ(p->provider_feature_set_option(p->user_data, "real-0", "f", "k", "v"), 1);
    EXPECT_EQ(manager.last_call, "feature_set real-0/f k=v");
    // Only the pair snes-hd-mode7/gpu-mode7 is handled locally. Another feature under the same
    // package id is forwarded to the real provider, which answers 1 without touching mode7_scale.
    EXPECT_EQ(p->provider_feature_set_option(p->user_data, "snes-hd-mode7", "other-feature",
                                             "scale", "4"),
              1)
        << "another feature of our package id is not ours";
    EXPECT_EQ(g_config.mode7_scale, 8u);
    EXPECT_EQ(p->provider_commit(p->user_data, "/roms/game.sfc"), 0) << "the real commit's answer";
    EXPECT_EQ(manager.last_call, "commit /roms/game.sfc") << "the ROM path is forwarded";
    EXPECT_EQ(p->provider_commit(p->user_data, nullptr), 0);
    EXPECT_EQ(manager.last_call, "commit (null)");
    // provider_set_option is null in the real table, so forwarding it yields 0, and none of the
    // forwarded calls marks the config dirty.
    EXPECT_EQ(p->provider_set_option(p->user_data, "real-0", "k", "v"), 0) << "absent slot";
    EXPECT_FALSE(config_dirty);
}

TEST_F(HdMode7Feature, RewrappingFollowsTheCurrentProvider) {
    // The first wrap's result is discarded. The second call with null must replace it, so the
    // count drops back to the built-in entry alone.
    hd_mode7_wrap_provider(&real);
    const mod_provider* p = hd_mode7_wrap_provider(nullptr);
    EXPECT_EQ(p->provider_package_count(p->user_data), 1);
}

TEST_F(HdMode7Feature, EnableAndScaleChangeTheSettings) {
    const mod_provider* p = hd_mode7_wrap_provider(&real);
    // Enabling by package id with a null feature id is accepted; it writes mode7_enabled and marks
    // the config dirty.
    EXPECT_EQ(p->provider_feature_enable(p->user_data, "snes-hd-mode7", nullptr, 0), 1);
    EXPECT_EQ(g_config.mode7_enabled, 0);
    EXPECT_TRUE(config_dirty);
    EXPECT_EQ(p->provider_feature_enable(p->user_data, "snes-hd-mode7", "gpu-mode7", 7), 1);
    EXPECT_EQ(g_config.mode7_enabled, 1) << "any non-zero value stores 1";
    EXPECT_EQ(p->provider_enable(p->user_data, "snes-hd-mode7", 0), 1);
    EXPECT_EQ(g_config.mode7_enabled, 0);

    struct scale_case {
        const char* key;
        const char* value;
        int result;
        uint32_t scale;
    };
    // The scale option takes decimal text from 1 to 64 under the exact key "scale", and leading
    // zeros are allowed. Empty text, trailing letters, signs, values out of range and other key
    // spellings return 0 and keep the previous scale, which stays 64 until "1" is accepted last.
    const scale_case cases[] = {
        {"scale", "16", 1, 16}, {"scale", "08", 1, 8},  {"scale", "64", 1, 64},
        {"scale", "0", 0, 64},  {"scale", "65", 0, 64}, {"scale", "640", 0, 64},
        {"scale", "8x", 0, 64}, {"scale", "", 0, 64},   {"scale", "-1", 0, 64},
        {"Scale", "2", 0, 64},  {"other", "2", 0, 64},  {"scale", "1", 1, 1},
    };
    g_config.mode7_scale = 64;
    for (const auto& c : cases) {
        EXPECT_EQ(p->provider_set_option(p->user_data, "snes-hd-mode7", c.key, c.value), c.result)
            << c.key << "=" << c.value;
        EXPECT_EQ(g_config.mode7_scale, c.scale) << c.key << "=" << c.value;
    }
    EXPECT_EQ(
        p->provider_feature_set_option(p->user_data, "snes-hd-mode7", "gpu-mode7", "scale", "32"),
        1);
    EXPECT_EQ(g_config.mode7_scale, 32u);
}

TEST_F(HdMode7Feature, ScaleOptionRecord) {
    const mod_provider* p = hd_mode7_wrap_provider(nullptr);
    // The option record shows the current scale as text, so 12 appears as "12" beside the fixed
    // default of "8".
    g_config.mode7_scale = 12;
    mod_option_info option;
    std::memset(&option, 0x55, sizeof option);
    ASSERT_EQ(p->provider_option_get(p->user_data, "snes-hd-mode7", 0, &option), 1);
    EXPECT_STREQ(option.id, "scale");
    EXPECT_STREQ(option.label, "Resolution multiplier");
    EXPECT_EQ(std::string(option.description).rfind("1x to 64x.", 0), 0u);
    EXPECT_STREQ(option.value, "12");
    EXPECT_STREQ(option.default_value, "8");
    EXPECT_EQ(option.type, 2);
    EXPECT_EQ(option.min, 1);
    EXPECT_EQ(option.max, 64);
    EXPECT_EQ(option.step, 1);
    EXPECT_EQ(p->provider_option_get(p->user_data, "snes-hd-mode7", 1, &option), 0);
    // A null output pointer returns 0 even for the built-in feature, and the option is found only
    // under the built-in package id.
    EXPECT_EQ(
        p->provider_feature_option_get(p->user_data, "snes-hd-mode7", "gpu-mode7", 0, nullptr), 0);
    EXPECT_EQ(
        p->provider_feature_option_get(p->user_data, "snes-hd-mode7", "gpu-mode7", 0, &option), 1);
    EXPECT_EQ(p->provider_feature_option_get(p->user_data, "real", "gpu-mode7", 0, &option), 0);
}

}  // namespace
