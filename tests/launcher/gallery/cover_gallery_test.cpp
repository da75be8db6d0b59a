/*
 * Tests the cover gallery: safe_folder_name guards the folder named by a disc serial,
 * list_cover_images ranks and filters the pictures in it, artwork_folder picks the base folder,
 * and draw_cover_gallery draws from the global cover_gallery state. The drawing tests fill that
 * global with texture entries under the model's key and reset it before and after each test. The
 * GL test lets the gallery read real files, keep uploads within a pixel budget and free them in
 * cover_gallery_clear.
 */
#include "launcher/shell/gallery/cover_gallery.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/video/gl_api.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/imgui_page_driver.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// Keeps only file names so the expected listing does not depend on the temp folder's path.
std::vector<std::string> file_names(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(fs::path(p).filename().string());
    return out;
}

// One colour, run-length coded: a big picture in a small file, fast to write.
void write_tga(const std::string& path, int w, int h) {
    // Every byte is 200, one colour throughout.
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4, 200);
    ASSERT_TRUE(stbi_write_tga(path.c_str(), w, h, 4, rgba.data()));
}

// In these cases a name passes only with 1 to 64 ASCII letters, digits, '.', '_' or '-' and no
// leading '.'; separators, spaces and non-ASCII bytes are refused.
TEST(CoverGallery, SafeFolderNames) {
    const struct {
        std::string name;
        bool safe;
    } cases[] = {{"SLUS-00594", true},     {"a.b_c-9", true},  {"", false},     {".hidden", false},
                 {"..", false},            {"a/b", false},     {"a\\b", false}, {"a b", false},
                 {std::string(64, 'x'), true}, {std::string(65, 'x'), false}, {"caf\xC3\xA9", false}};
    for (const auto& c : cases) EXPECT_EQ(safe_folder_name(c.name), c.safe) << c.name;
}

TEST(CoverGallery, ListingOrderAndSkips) {
    const std::string art = test_temp_dir("cover_art");
    const std::string dir = art + "/SLUS-1";
    fs::create_directories(dir);
    for (const char* name : {"zz_back.png", "Front.JPG", "disc1.png", "art.tga", "a_other.png", "cover.jpeg"})
        write_test_file(dir + "/" + name, "x");
    // A text file is not a picture and is never listed.
    write_test_file(dir + "/notes.txt", "x");
    // A folder whose name ends in .png is skipped as well.
    fs::create_directories(dir + "/folder.png");
    // A symlink to a listed picture is left out even though its name ends in .png.
    ASSERT_EQ(symlink((dir + "/Front.JPG").c_str(), (dir + "/link_front.png").c_str()), 0);
    // A sparse 40 MiB picture: never read, left out by its size.
    ASSERT_EQ(truncate((write_test_file(dir + "/huge_front.png", ""), (dir + "/huge_front.png").c_str()), 40 << 20), 0);
    // Front comes first, then back, then disc, then the rest by name: cover_rank gives 3 to a name
    // with none of those words, which a_other, art and cover share; extensions match without case.
    EXPECT_EQ(file_names(list_cover_images(art, "SLUS-1")),
              (std::vector<std::string>{"Front.JPG", "zz_back.png", "disc1.png", "a_other.png", "art.tga",
                                        "cover.jpeg"}));
    // A key that climbs out with "../" or starts with '.' lists nothing, as does a folder that
    // does not exist.
    EXPECT_TRUE(list_cover_images(art, "../" + fs::path(art).filename().string()).empty());
    EXPECT_TRUE(list_cover_images(art, ".SLUS-1").empty());
    EXPECT_TRUE(list_cover_images(art, "missing").empty());
    // Rank 0 belongs to front, matched without case, even with back in the same name.
    EXPECT_EQ(cover_rank("/x/BACK_front.png"), 0) << "front wins over back";
    EXPECT_EQ(cover_rank("/front/cover.png"), 3) << "only the file name counts";
}

TEST(CoverGallery, ArtworkFolder) {
    auto model = make_test_model();
    model->assets_dir = "/opt/game/art";
    // A set assets_dir is used as it is; an empty one gives a folder named artwork, joined without
    // a doubled slash.
    EXPECT_EQ(artwork_folder(model.get()), "/opt/game/art");
    model->assets_dir = "";
    const std::string folder = artwork_folder(model.get());
    EXPECT_EQ(fs::path(folder).filename(), "artwork");
    EXPECT_EQ(folder.find("//"), std::string::npos);
}

// Gallery with stand-in textures (never uploaded) under the model's key.
struct gallery_draw_test : ::testing::Test {
    // One picture spans 300, so the last argument of each draw_cover_gallery call here is the
    // width a lone picture fills.
    std::unique_ptr<launcher_model> model = make_test_model();
    imgui_page_driver ui;
    void SetUp() override {
        std::snprintf(model->disc_serial, sizeof model->disc_serial, "SLUS-2");
        // The global gallery is reset and keyed to the serial set above, so drawing uses the
        // entries added by pictures().
        cover_gallery = cover_gallery_state{};
        cover_gallery.key = "SLUS-2";
    }
    // Reset again so the next test does not inherit this test's texture list.
    void TearDown() override { cover_gallery = cover_gallery_state{}; }
    void pictures(int count) {
        // Ids start at 100 so picture_span finds picture i by id 100 + i; each entry is 300 x 200.
        for (int i = 0; i < count; ++i) cover_gallery.textures.push_back(gl_texture{uint32_t(100 + i), 300, 200});
    }
    // Left and right edges of the drawn picture of texture id.
    std::pair<float, float> picture_span(uint32_t id) {
        // Starts with an empty range; a texture never drawn leaves lo above hi.
        float lo = 1e9f, hi = -1e9f;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; l < data->CmdListsCount; ++l) {
            const ImDrawList* list = data->CmdLists[l];
            for (const ImDrawCmd& cmd : list->CmdBuffer) {
                // Only draw commands bound to this texture id count.
                if (cmd.TextureId != reinterpret_cast<ImTextureID>(uintptr_t(id))) continue;
                for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                    // Each index is relative to the command's vertex offset; the smallest and
                    // largest x among those vertices are the picture's edges.
                    const float x = list->VtxBuffer[list->IdxBuffer[int(cmd.IdxOffset + i)] + int(cmd.VtxOffset)].pos.x;
                    lo = std::min(lo, x), hi = std::max(hi, x);
                }
            }
        }
        return {lo, hi};
    }
};

TEST_F(gallery_draw_test, OnePictureHasNoArrowsAndTheFullWidth) {
    pictures(1);
    auto draw = [&] { draw_cover_gallery(model.get(), 200.0f, 300.0f); };
    ui.frames(2, draw);
    const auto [lo, hi] = picture_span(100);
    // With one picture the image takes the whole 300.
    EXPECT_FLOAT_EQ(hi - lo, 300.0f);
    EXPECT_FALSE(ui.shows("1 / 1"));
    // With one picture the click on previous changes nothing, and the index stays 0.
    ui.click("##cover_previous", draw);
    EXPECT_EQ(cover_gallery.index, 0u);
}

TEST_F(gallery_draw_test, ArrowsStepAndWrap) {
    pictures(3);
    auto draw = [&] { draw_cover_gallery(model.get(), 200.0f, 300.0f); };
    ui.frames(2, draw);
    EXPECT_TRUE(ui.shows("1 / 3")) << ui.texts;
    const auto [lo, hi] = picture_span(100);
    // With arrows drawn the picture shrinks by more than two frame heights.
    EXPECT_LT(hi - lo, 300.0f - 2.0f * ImGui::GetFrameHeight()) << "margins left for the arrows";
    ui.click("##cover_previous", draw);
    // One more frame lets the counter show the new index.
    ui.frame(draw);
    EXPECT_EQ(cover_gallery.index, 2u) << "left from the first goes to the last";
    EXPECT_TRUE(ui.shows("3 / 3"));
    // Next from the last picture wraps to the first.
    ui.click("##cover_next", draw);
    EXPECT_EQ(cover_gallery.index, 0u);
}

TEST_F(gallery_draw_test, ClickEnlargesAndCloseEnds) {
    pictures(2);
    bool popup_open = false;
    auto draw = [&] {
        draw_cover_gallery(model.get(), 200.0f, 300.0f);
        // Recorded on every frame, so it reflects the last frame drawn.
        popup_open = ImGui::IsPopupOpen("Cover gallery");
    };
    ui.frames(2, draw);
    ui.click("##enlarge_cover", draw);
    ui.frames(2, draw);
    EXPECT_TRUE(cover_gallery.enlarged);
    EXPECT_TRUE(popup_open);
    // Close is clicked inside the "Cover gallery" popup; the next frame closes the popup and
    // clears enlarged.
    ui.click("Close", draw, "Cover gallery");
    ui.frame(draw);
    EXPECT_FALSE(cover_gallery.enlarged);
    EXPECT_FALSE(popup_open);
}

TEST_F(gallery_draw_test, NothingToShowDrawsThePlaceholderNote) {
    // No key, no serial and a missing folder leave nothing to list.
    cover_gallery.key = "";
    model->disc_serial[0] = '\0';
    model->assets_dir = "/no/such/artwork";
    ui.frames(2, [&] { draw_cover_gallery(model.get(), 200.0f, 300.0f); });
    EXPECT_TRUE(ui.shows("No readable cover images in this folder.")) << ui.texts;
}

TEST(CoverGalleryGl, PixelBudgetAndTeardown) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx);
    gl_texture_refresh_limit();
    const std::string art = test_temp_dir("cover_gl");
    const std::string dir = art + "/SLUS-3";
    fs::create_directories(dir);
    // Two pictures of 16 Mi pixels fill the 32 Mi budget; the next is skipped.
    write_tga(dir + "/a_front.tga", 4096, 4096);
    // A hard link gives a second 4096 x 4096 picture, 16 Mi pixels, without writing it again; with
    // a_front the two reach the 32 Mi budget.
    ASSERT_EQ(link((dir + "/a_front.tga").c_str(), (dir + "/b_back.tga").c_str()), 0);
    // Even a 2 x 2 picture would pass the budget, so c_disc is listed but not uploaded: three
    // files, two textures.
    write_tga(dir + "/c_disc.tga", 2, 2);
    auto model = make_test_model();
    model->assets_dir = art.c_str();
    std::snprintf(model->disc_serial, sizeof model->disc_serial, "SLUS-3");
    cover_gallery = cover_gallery_state{};
    {
        // The driver lives for one frame, which reads the files, and is destroyed before the
        // textures are checked.
        imgui_page_driver ui;
        ui.frame([&] { draw_cover_gallery(model.get(), 200.0f, 300.0f); });
    }
    ASSERT_EQ(cover_gallery.files.size(), 3u);
    ASSERT_EQ(cover_gallery.textures.size(), 2u);
    std::vector<uint32_t> ids;
    for (const gl_texture& t : cover_gallery.textures) {
        EXPECT_TRUE(gl.IsTexture(t.id));
        ids.push_back(t.id);
    }
    cover_gallery_clear();
    // After cover_gallery_clear no saved id names a texture, and the key and file list are empty.
    for (uint32_t id : ids) EXPECT_FALSE(gl.IsTexture(id)) << "teardown deletes every texture";
    EXPECT_TRUE(cover_gallery.key.empty());
    EXPECT_TRUE(cover_gallery.files.empty());
}

}  // namespace
