/*
 * Draws, each frame while launcher_prep_job exists, a fixed centred modal showing the worker's
 * progress. It copies fraction and status under the job's lock, then draws from the copies. A
 * Cancel button appears only when the provider has its own prepare_run.
 */
#include "launcher/core/play/prepare_modal.h"

#include <mutex>

#include "launcher/core/launcher_text.h"
#include "launcher/core/play/launch_prep.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/imgui/wrapped_text.h"

void draw_prepare_modal(const launcher_theme*) {
    prep_job* job = launcher_prep_job;
    if (!job) return;
    const char* title = "Preparing game##launch_commit";
    ImGui::SetNextWindowPos(imgui_viewport_center(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // A height of 0 lets the window fit its content.
    ImGui::SetNextWindowSize(ImVec2(420.0f, 0.0f), ImGuiCond_Always);
    // The popup must be open before BeginPopupModal can show it, so it is reopened on any frame it
    // is not.
    if (!ImGui::IsPopupOpen(title)) ImGui::OpenPopup(title);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    // A false result means nothing was begun, so no EndPopup call is owed.
    if (!ImGui::BeginPopupModal(title, nullptr, flags)) return;

    ImGui::TextUnformatted("Preparing your game...");
    float fraction;
    char status[1024];
    {
        std::lock_guard<std::mutex> hold(job->lock);
        fraction = job->fraction;
        text_copy(status, sizeof status, job->status_text);
    }
    imgui_progress_bar(fraction);
    if (status[0]) text_wrapped_at_spaces(status);
    ImGui::TextWrapped("%s", job->closing ? "Closing when preparation finishes."
                                          : "Checking and preparing your selected content. Please wait.");
    // Only a provider's own preparation can be stopped.
    if (job->cancel) {
        ImGui::TextUnformatted("Canceling preparation...");
    } else if (job->prepare_run_fn && ImGui::Button("Cancel")) {
        // The worker sees this only at its next prep_progress call, which then returns 0.
        job->cancel = true;
    }
    ImGui::EndPopup();
}
