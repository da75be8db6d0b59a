// What a pause presents: nothing runs, so the last picture is presented
// again, with the HUD as it is now, when the HUD changed (a toast raised or
// run out) and, in a dimmed pause, under the veil the backends draw.
#include "host/video/present.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/config/host_config.h"
#include "persist/overlay/hud.h"
#include "platform/clock.h"

namespace {

// A backend that keeps what it was handed and whether the veil was asked
// for when each frame ended.
struct veil_recording_backend {
    std::vector<uint32_t> surface;
    int width = 0;
    int begins = 0;
    std::vector<int> veiled_at_end;
};
veil_recording_backend veil_backend;

void veil_backend_begin(int width, int height, uint32_t** pixels, int* pitch) {
    ++veil_backend.begins;
    veil_backend.width = width;
    veil_backend.surface.assign(size_t(width) * size_t(height), 0xDEADBEEF);
    *pixels = veil_backend.surface.data();
    *pitch = width * 4;
}
void veil_backend_end() { veil_backend.veiled_at_end.push_back(present_veiled); }

class PausedPresent : public ::testing::Test {
protected:
    host_config saved{};
    void SetUp() override {
        saved = g_config;
        g_config.frame_blend = 0;
        for (const char* name : {"OSTREL_SCREENSHOT", "OSTREL_SCREENSHOT_DIR", "OSTREL_PRESENT_LOG"}) unsetenv(name);
        present_screenshot_reset();
        present_set_descriptor(nullptr);
        present_set_window(nullptr);
        hud_reset();
        veil_backend = veil_recording_backend{};
        host_present_ops = present_ops{nullptr, nullptr, nullptr, veil_backend_begin, veil_backend_end, nullptr};
        update_raster_geometry();
    }
    void TearDown() override {
        host_present_ops = present_ops{};
        hud_reset();
        present_screenshot_reset();
        g_config = saved;
    }
    // One running frame of a single colour, presented.
    void present_running_frame(uint32_t colour) {
        const int stride = int(host_frame_buffer_stride_bytes / 4);
        for (int y = 0; y < raster_height; ++y)
            for (int x = 0; x < raster_width; ++x) host_frame_buffer[y * stride + x] = colour;
        host_frames_done += 1;
        present_frame();
    }
    uint32_t shown(int x, int y) const { return veil_backend.surface[size_t(y) * size_t(veil_backend.width) + x]; }
};

TEST_F(PausedPresent, NothingIsPresentedBeforeAFirstPicture) {
    last_presented_width = last_presented_height = 0;
    present_last_picture(true);
    EXPECT_EQ(veil_backend.begins, 0);
    EXPECT_TRUE(veil_backend.veiled_at_end.empty());
}

TEST_F(PausedPresent, TheLastPictureComesBackWithTheToastAndTheVeilForThatPresentOnly) {
    present_running_frame(0x00C08040);
    // The picture unit's buffer may hold something else by now: the pause
    // shows what was shown.
    present_running_frame(0x00C08040);
    for (uint32_t& pixel : host_frame_buffer) pixel = 0x00112233;
    hud_toast("SAVE FAILED: SLOT 01", 0);
    present_last_picture(true);
    ASSERT_EQ(veil_backend.begins, 3);
    EXPECT_EQ(veil_backend.veiled_at_end, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(present_veiled, 0);
    EXPECT_EQ(shown(128, 200), 0x00C08040u) << "the last picture";
    EXPECT_EQ(shown(3, 3) & 0xFFFFFF, 0x202020u) << "the toast's box";

    present_last_picture(false);
    EXPECT_EQ(veil_backend.veiled_at_end.back(), 0);
}

TEST_F(PausedPresent, TheHudDiffersWhenAToastComesOrRunsOutOrTheVolumeShows) {
    present_running_frame(0x00406080);
    EXPECT_FALSE(hud_differs_from_composed());
    hud_toast("Slot 1 empty", 40);
    EXPECT_TRUE(hud_differs_from_composed()) << "a new toast";
    present_last_picture(false);
    EXPECT_FALSE(hud_differs_from_composed()) << "the toast is on screen";
    const uint32_t started = platform_tick_ms();
    while (platform_tick_ms() - started < 60) platform_sleep_ms(5);
    EXPECT_TRUE(hud_differs_from_composed()) << "the toast ran out";
    present_last_picture(false);
    EXPECT_FALSE(hud_differs_from_composed());
    hud_volume_show(50);
    EXPECT_TRUE(hud_differs_from_composed()) << "the volume bar";
}

}  // namespace
