// The headless page driver the page tests stand on: drawn texts are captured,
// and a queued press reaches buttons, checkboxes, children and modals.
#include "tests/support/imgui_page_driver.h"

#include <gtest/gtest.h>

namespace {

TEST(PageDriver, CapturesTextsAndPressesItemsInChildrenAndModals) {
    imgui_page_driver driver;
    int presses = 0;
    bool option = false;
    const auto draw = [&] {
        ImGui::Text("Count %d", 3);
        if (ImGui::Button("Go")) ++presses;
        ImGui::Checkbox("Option", &option);
        ImGui::BeginChild("inner", ImVec2(200, 100));
        if (ImGui::Button("Open")) ImGui::OpenPopup("Question");
        if (ImGui::BeginPopupModal("Question")) {
            ImGui::TextUnformatted("Sure?");
            if (ImGui::Button("OK")) {
                presses += 10;
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
        ImGui::EndChild();
    };
    // Two frames are drawn before any check. The texts are then taken from what those frames drew.
    driver.frames(2, draw);
    EXPECT_TRUE(driver.shows("Count 3")) << driver.texts;
    EXPECT_TRUE(driver.shows("Go"));
    EXPECT_FALSE(driver.shows("Sure?"));

    ASSERT_TRUE(driver.click("Go", draw));
    EXPECT_EQ(presses, 1);
    ASSERT_TRUE(driver.click("Option", draw));
    EXPECT_TRUE(option);
    // "Open" lives inside the child window "inner", so the press names that window. The popup only
    // appears on the frame after the press.
    ASSERT_TRUE(driver.click("Open", draw, "inner"));
    driver.frame(draw);
    EXPECT_TRUE(driver.shows("Sure?")) << driver.texts;
    // "OK" is pressed inside the modal, which is addressed by its popup name.
    ASSERT_TRUE(driver.click("OK", draw, "Question"));
    driver.frame(draw);
    // The total is 11: 1 from "Go" plus 10 from "OK". The following frame closes the modal.
    EXPECT_EQ(presses, 11);
    EXPECT_FALSE(driver.shows("Sure?"));
    // A press aimed at a window that does not exist reports failure instead of pressing anything.
    EXPECT_FALSE(driver.press("Go", "no such window"));
}

}  // namespace
