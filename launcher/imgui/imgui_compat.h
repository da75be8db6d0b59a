// The launcher is written against Dear ImGui 1.91; this header supplies
// what the ImGui this program is built with lacks, under one name each.
#pragma once
#include <imgui.h>

// A progress bar at the fraction, or a bar that moves back and forth when
// the fraction is negative (progress of unknown extent).
inline void imgui_progress_bar(float fraction, const ImVec2& size = ImVec2(-1.0f, 0.0f)) {
#if IMGUI_VERSION_NUM >= 19000
    ImGui::ProgressBar(fraction < 0 ? -1.0f * float(ImGui::GetTime()) : fraction, size);
#else
    if (fraction >= 0) {
        ImGui::ProgressBar(fraction, size);
        return;
    }
    // An empty bar with a third-wide block sliding along it.
    const ImVec2 start = ImGui::GetCursorScreenPos();
    ImGui::ProgressBar(0.0f, size, "");
    const ImVec2 end = ImGui::GetItemRectMax();
    const float width = end.x - start.x;
    const float block = width / 3.0f;
    const float phase = float(ImGui::GetTime()) * 0.8f;
    const float t = phase - float(int(phase));
    const float travel = t < 0.5f ? t * 2.0f : (1.0f - t) * 2.0f;
    const float x = start.x + travel * (width - block);
    const float pad = ImGui::GetStyle().FrameBorderSize;
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(x, start.y + pad), ImVec2(x + block, end.y - pad),
                                              ImGui::GetColorU32(ImGuiCol_PlotHistogram),
                                              ImGui::GetStyle().FrameRounding);
#endif
}

// The centre of the main viewport.
inline ImVec2 imgui_viewport_center() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    return ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f);
}
