// The program-module and variant registries and their limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/recomp/program_module.h"
#include "runtime/recomp/variant_registry.h"

namespace {

// Each test starts from empty registries. SetUp sets program_modules aside and value-initializes
// it, copies variant_registry to a heap object and zeroes its count. TearDown copies both back and
// frees the copy, so no test's registrations reach the next.
class registry_test : public ::testing::Test {
protected:
    program_module_registry saved_modules{};
    variant_registry_state* saved_variants = nullptr;

    void SetUp() override {
        saved_modules = program_modules;
        program_modules = program_module_registry{};
        saved_variants = new variant_registry_state(variant_registry);
        // Only the count is cleared. The entries keep their old contents until they are
        // overwritten.
        variant_registry.count = 0;
    }
    void TearDown() override {
        program_modules = saved_modules;
        variant_registry = *saved_variants;
        delete saved_variants;
    }
};

TEST_F(registry_test, modules_are_refused_without_an_id_twice_or_past_sixteen) {
    // Static storage keeps the records and id strings at fixed addresses for the whole test. The
    // registry hands these same pointers back, as the lookup of 'main' checks.
    static std::string ids[17];
    static program_module modules[17];
    for (int i = 0; i < 17; i++) {
        // Index 0 is 'main' and index i is 'module' plus i, so the seventeenth record, refused
        // once sixteen are in, shows up as 'module16' in the message.
        ids[i] = i == 0 ? "main" : "module" + std::to_string(i);
        modules[i] = program_module{};
        modules[i].module_id = ids[i].c_str();
    }
    testing::internal::CaptureStderr();
    for (int i = 0; i < 16; i++) EXPECT_EQ(program_module_register(&modules[i]), 1);
    EXPECT_EQ(program_module_register(&modules[16]), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[program-module] registry full (16); module 'module16' dropped\n"), std::string::npos);

    // Cutting the count to 1 keeps only 'main' registered and leaves the records untouched. The
    // next calls therefore meet a duplicate rather than a full registry.
    program_modules.count = 1;
    program_module second_main{};
    second_main.module_id = "main";
    // no_id keeps a null module_id from value-initialization and empty_id has an empty string;
    // both are refused, as is a null record.
    program_module no_id{};
    program_module empty_id{};
    empty_id.module_id = "";
    testing::internal::CaptureStderr();
    EXPECT_EQ(program_module_register(&second_main), 0);
    EXPECT_EQ(program_module_register(&no_id), 0);
    EXPECT_EQ(program_module_register(&empty_id), 0);
    EXPECT_EQ(program_module_register(nullptr), 0);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[program-module] duplicate module id 'main' -- two generated trees claim the same "
                       "identity; the second is ignored\n"),
              std::string::npos);
    EXPECT_NE(err.find("[program-module] refusing a module with no id\n"), std::string::npos);
    // Lookup searches only the first count records, so it returns the pointer registered for
    // 'main' and nothing for a null id.
    EXPECT_EQ(program_module_lookup("main"), &modules[0]);
    EXPECT_EQ(program_module_lookup("module3"), nullptr);  // forgotten with the count
    EXPECT_EQ(program_module_lookup(nullptr), nullptr);
    EXPECT_EQ(program_module_active(), nullptr);
}

// Upper- and lower-case hex are both accepted: byte 10 comes from characters 20 and 21 ('AA') and
// byte 31 from the final 'ff'. Each bad input (empty, too short, a non-hex pair) starts with the
// digest filled with 0x55, showing that a refusal leaves 0 in the first byte.
TEST_F(registry_test, sha256_text_parses_to_raw_bytes) {
    uint8_t digest[32];
    const std::string hex = "00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff";
    ASSERT_EQ(program_module_parse_sha256(hex.c_str(), digest), 1);
    EXPECT_EQ(digest[0], 0x00);
    EXPECT_EQ(digest[10], 0xAA);
    EXPECT_EQ(digest[31], 0xFF);
    for (const char* bad : {"", "0011", "zz112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"}) {
        memset(digest, 0x55, sizeof digest);
        EXPECT_EQ(program_module_parse_sha256(bad, digest), 0) << bad;
        EXPECT_EQ(digest[0], 0);
    }
    EXPECT_EQ(program_module_parse_sha256(nullptr, digest), 0);
}

// Builds a zeroed record with only its id set. snprintf cuts an over-long id to the field and
// always terminates it.
mod_variant_record variant(const char* id) {
    mod_variant_record r{};
    snprintf(r.id, sizeof r.id, "%s", id);
    return r;
}

// A package variant given only id, package and module gets its display name and save namespace
// copied from the id and the selector group 'default'. The poke count of 12 comes back as 8.
TEST_F(registry_test, package_variants_get_their_defaults_and_a_clamped_poke_count) {
    mod_variant_record r = variant("hard_mode");
    snprintf(r.package_id, sizeof r.package_id, "%s", "pkg");
    snprintf(r.module, sizeof r.module, "%s", "main");
    r.boot_poke_count = 12;
    r.boot_entry = 0x808000;
    variant_registry_entry* e = variant_register_package(&r);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->record.display_name, "hard_mode");
    EXPECT_STREQ(e->record.save_namespace, "hard_mode");
    EXPECT_STREQ(e->record.selector_group, "default");
    EXPECT_STREQ(e->record.module, "main");
    EXPECT_STREQ(e->record.package_id, "pkg");
    EXPECT_EQ(e->record.boot_poke_count, 8u);
    EXPECT_EQ(e->record.boot_entry, 0x808000u);  // an address, never clamped
    EXPECT_EQ(e->builtin, 0u);
    EXPECT_STREQ(e->status, "not yet checked");
    EXPECT_EQ(e->result, 0u);

    // Published again: one entry with the newer record.
    r.boot_poke_count = 3;
    snprintf(r.selector_group, sizeof r.selector_group, "%s", "speedrun");
    EXPECT_EQ(variant_register_package(&r), e);
    EXPECT_EQ(variant_registry.count, 1u);
    EXPECT_EQ(e->record.boot_poke_count, 3u);
    EXPECT_STREQ(e->record.selector_group, "speedrun");

    // A null record and one with an empty id are both refused with a null entry.
    EXPECT_EQ(variant_register_package(nullptr), nullptr);
    mod_variant_record empty = variant("");
    EXPECT_EQ(variant_register_package(&empty), nullptr);
}

// The builtin entry is made directly through variant_registry_slot and flagged, so a package
// variant with its id is refused and logged. Compaction keeps only builtin entries: of three, the
// two package variants go, and clearing the flag lets the last one go too.
TEST_F(registry_test, builtin_variants_win_and_survive_compaction) {
    variant_registry_entry* builtin = variant_registry_slot("title_default");
    snprintf(builtin->record.id, sizeof builtin->record.id, "%s", "title_default");
    builtin->builtin = 1;
    mod_variant_record clash = variant("title_default");
    testing::internal::CaptureStderr();
    EXPECT_EQ(variant_register_package(&clash), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[variant] package variant 'title_default' collides with the title's builtin variant; "
                       "ignored\n"),
              std::string::npos);

    mod_variant_record a = variant("a");
    mod_variant_record b = variant("b");
    variant_register_package(&a);
    variant_register_package(&b);
    EXPECT_EQ(variant_registry.count, 3u);
    variant_registry_compact();
    ASSERT_EQ(variant_registry.count, 1u);
    EXPECT_STREQ(variant_registry.entries[0].record.id, "title_default");
    EXPECT_EQ(variant_registry_lookup("a"), nullptr);
    EXPECT_EQ(variant_registry_lookup(nullptr), nullptr);

    variant_registry.entries[0].builtin = 0;
    variant_registry_compact();
    EXPECT_EQ(variant_registry.count, 0u);
}

// Thirty-two distinct ids fit. The thirty-third is refused with a message, and the entries already
// in stay findable.
TEST_F(registry_test, variant_registry_holds_thirty_two) {
    for (int i = 0; i < 32; i++) {
        mod_variant_record r = variant(("v" + std::to_string(i)).c_str());
        ASSERT_NE(variant_register_package(&r), nullptr);
    }
    mod_variant_record extra = variant("v32");
    testing::internal::CaptureStderr();
    EXPECT_EQ(variant_register_package(&extra), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[variant] registry full (32); 'v32' dropped\n"), std::string::npos);
    EXPECT_NE(variant_registry_lookup("v31"), nullptr);
}

}  // namespace
