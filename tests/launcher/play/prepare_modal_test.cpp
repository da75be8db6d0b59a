/*
 * Drives a windowless ImGui context through frames that draw the prepare modal, and finds the
 * Cancel button by sweeping the mouse across the modal's rectangle until the button reports hover.
 * The test starts a prep job with and without a prepare-run callback and publishes it through the
 * global launcher_prep_job before any frame is drawn. It then checks three things: Cancel appears
 * only with a run, the modal is 420 wide and centred on the 800-wide display, and a press and
 * release on Cancel sets job.cancel.
 */
#include <gtest/gtest.h>

#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include "launcher/core/play/launch_prep.h"
#include "launcher/core/play/prepare_modal.h"
#include "tests/support/fake_mod_provider.h"

namespace {

// An ImGui context without a window: fonts built, a display size set.
struct imgui_frames {
    imgui_frames() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800, 600);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels;
        int width, height;
        // ImGui needs the font atlas built before NewFrame; the pixels themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~imgui_frames() { ImGui::DestroyContext(); }

    // One frame with the mouse at pos; true when the Cancel button is hovered.
    bool frame(ImVec2 pos, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pos;
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        draw_prepare_modal(nullptr);
        ImGuiContext& g = *ImGui::GetCurrentContext();
        ImGuiWindow* window = ImGui::FindWindowByName("Preparing game##launch_commit");
        // The hover has to be read between NewFrame and Render, while the modal's ID stack still
        // resolves "Cancel" to the same ID the button used.
        const bool hovered = window && g.HoveredId != 0 && g.HoveredId == window->GetID("Cancel");
        ImGui::Render();
        return hovered;
    }

    ImRect modal_rect() {
        ImGuiWindow* window = ImGui::FindWindowByName("Preparing game##launch_commit");
        return window ? window->Rect() : ImRect();
    }

    // Moves the mouse over the modal until the Cancel button is under it.
    bool find_cancel(ImVec2* at) {
        // Two frames with the mouse off-screen let the modal appear and take its size before its
        // rectangle is read.
        frame(ImVec2(-1, -1), false);
        frame(ImVec2(-1, -1), false);
        const ImRect r = modal_rect();
        // The sweep steps 4 pixels down and 8 across, so it stops at the first grid point over the
        // button.
        for (float y = r.Min.y; y < r.Max.y; y += 4)
            for (float x = r.Min.x; x < r.Max.x; x += 8)
                if (frame(ImVec2(x, y), false)) {
                    *at = ImVec2(x, y);
                    return true;
                }
        return false;
    }
};

TEST(PrepareModal, CancelOnlyWithAPrepareRunAndAClickAsksToStop) {
    fake_mod_provider provider(true, true, true);
    for (bool with_run : {false, true}) {
        SCOPED_TRACE(with_run);
        prep_job job;
        launcher_prep_job = &job;
        ASSERT_TRUE(prep_job_start(&job, provider.table.provider_commit, provider.table.provider_error, &provider, "/g",
                                   with_run ? provider.table.provider_prepare_run : nullptr));
        // A fresh context for each round, so window state from the round without a run cannot
        // carry into the next.
        imgui_frames imgui;
        ImVec2 at;
        const bool found = imgui.find_cancel(&at);
        EXPECT_EQ(found, with_run);
        const ImRect r = imgui.modal_rect();
        EXPECT_FLOAT_EQ(r.GetWidth(), 420.0f);
        EXPECT_NEAR(r.GetCenter().x, 400.0f, 1.0f);
        if (found) {
            // A press then a release at the same point, since an ImGui button counts the click on
            // release.
            imgui.frame(at, true);
            imgui.frame(at, false);
            EXPECT_TRUE(job.cancel);
            ImVec2 again;
            EXPECT_FALSE(imgui.find_cancel(&again));  // "Canceling preparation..." instead
        }
        // Cleared so no later frame reaches the job, a local that ends with this round.
        launcher_prep_job = nullptr;
    }
}

}  // namespace
