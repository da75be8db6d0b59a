/*
 * Tests the completion callables that picker_completions builds. Each complete_* call binds the
 * model and returns a picker_completion, which is later invoked with the chosen path, or with
 * nullptr for a cancel. The tests check that the toolchain ZIP path is cut and the job error
 * cleared, that mod package installs report in mods_status, and that a cancel leaves the whole
 * model unchanged.
 */
#include "launcher/shell/pickers/picker_completions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "tests/launcher/model_fixture.h"
#include "tests/support/fake_mod_provider.h"

namespace {

TEST(PickerCompletions, ToolchainZipIsCutAndClearsTheError) {
    auto model = make_test_model();
    std::snprintf(model->job_error, sizeof model->job_error, "download failed");
    // The returned callable is invoked at once; a null path leaves job_error as it was.
    complete_toolchain_zip(model.get())(nullptr);
    EXPECT_STREQ(model->job_error, "download failed") << "a cancel changes nothing";
    // 702 characters; only the first 511 are kept in toolchain_zip_path, and the pick still
    // counts, so job_error is cleared.
    const std::string long_path = "/" + std::string(700, 'z') + ".zip";
    complete_toolchain_zip(model.get())(long_path.c_str());
    EXPECT_EQ(std::string(model->toolchain_zip_path), long_path.substr(0, 511));
    EXPECT_STREQ(model->job_error, "");
}

// File-scope state, because provider_install is a plain function pointer and cannot capture;
// fake_install records the path and returns install_answer.
int32_t install_answer = 1;
std::string installed;
int32_t fake_install(void*, const char* path) {
    installed = path;
    return install_answer;
}

TEST(PickerCompletions, ModPackageReportsInTheModsStatus) {
    auto model = make_test_model();
    fake_mod_provider provider;
    provider.table.provider_install = fake_install;
    model->mods = &provider.table;
    // Both translate values must report the same three outcomes.
    for (bool translate : {false, true}) {
        install_answer = 1;
        complete_mod_package(model.get(), translate)("/dl/pack.rededed");
        EXPECT_EQ(installed, "/dl/pack.rededed");
        EXPECT_STREQ(model->mods_status, "Package installed. Changes apply when you press PLAY.");
        install_answer = 0;
        // An empty provider error falls back to the generic failure text; a non-empty one is shown
        // as it stands.
        provider.error = "";
        complete_mod_package(model.get(), translate)("/dl/bad.rededed");
        EXPECT_STREQ(model->mods_status, "The mod operation failed.");
        provider.error = "not a package";
        complete_mod_package(model.get(), translate)("/dl/bad.rededed");
        EXPECT_STREQ(model->mods_status, "not a package");
    }
    // With no mods table, the install is reported as a failure.
    model->mods = nullptr;
    complete_mod_package(model.get(), false)("/dl/pack.rededed");
    EXPECT_STREQ(model->mods_status, "The mod operation failed.") << "no provider is a failure, not a crash";
}

TEST(PickerCompletions, CancelLeavesTheModelAlone) {
    auto model = make_test_model();
    // memcmp comparison only makes sense for a trivially copyable model; this fails the build if
    // that stops being true.
    static_assert(std::is_trivially_copyable_v<launcher_model>, "compared byte for byte");
    const launcher_model before = *model;
    for (const picker_completion& c :
         {complete_bios_file(model.get()), complete_game_file(model.get()), complete_disc_sbi(model.get(), 0),
          complete_disc_prepare(model.get()), complete_hd_pack_folder(model.get()), complete_msu1_folder(model.get()),
          complete_memcard_file(model.get(), 0), complete_memcard_new(model.get(), 1), complete_pak_save(model.get(), 0),
          complete_pak_rom(model.get(), 0), complete_shader_preset(model.get()), complete_save_import(model.get()),
          complete_patch_file(model.get())})
        c(nullptr);
    // Each completion in the list received a cancel, and the model must match the earlier copy
    // byte for byte.
    EXPECT_EQ(std::memcmp(&before, model.get(), sizeof before), 0);
}

}  // namespace
