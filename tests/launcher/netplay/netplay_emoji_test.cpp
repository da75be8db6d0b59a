// Remote texts and flags on the netplay pages go through the launcher's
// emoji glyphs; chat sends the player's emoji back as plain UTF-8.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <string>
#include <vector>

#include "launcher/netplay/provider/netplay_text.h"
#include "launcher/shell/fonts/emoji_glyph_cache.h"
#include "launcher/shell/fonts/emoji_rasterizer.h"
#include "launcher/shell/fonts/flag_sheet.h"
#include "tests/launcher/netplay/netplay_page_fixture.h"
#include "tests/support/test_paths.h"

namespace {

const char* const sweden = "\xF0\x9F\x87\xB8\xF0\x9F\x87\xAA";  // regional indicators S, E

// A flag sheet whose every cell is opaque, so every pair has a flag; no
// colour emoji font.
struct flag_sheet_only {
    flag_sheet_only() {
        emoji_backend_use_font("/no/such/emoji.ttf");
        std::vector<unsigned char> rgba(52 * 52 * 4, 255);
        const std::string path = test_temp_dir("netplay_flags") + "/flags.png";
        EXPECT_TRUE(stbi_write_png(path.c_str(), 52, 52, 4, rgba.data(), 52 * 4));
        EXPECT_TRUE(flag_sheet_load(path.c_str()));
    }
    ~flag_sheet_only() {
        flag_sheet_unload();
        emoji_glyphs_clear();
        emoji_backend_use_font("");
    }
};

bool has_private_use(const std::string& text) {
    for (size_t i = 0; i + 2 < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) == 0xEE || static_cast<unsigned char>(text[i]) == 0xEF) return true;
    return false;
}

}  // namespace

TEST(NetplayEmoji, RemoteTextDropsForeignGlyphsAndEncodesEmoji) {
    flag_sheet_only sheet;
    imgui_page_driver ui;  // builds the font, so glyphs can be made
    char out[96];
    // A private-use code point sent by a peer is removed before encoding.
    netplay_emoji_remote(out, sizeof out, "A\xEE\x80\x81" "B");
    EXPECT_STREQ(out, "AB");
    const std::string flag = std::string("x ") + sweden;
    netplay_emoji_remote(out, sizeof out, flag.c_str());
    EXPECT_NE(std::string(out), flag) << "the flag became a glyph";
    EXPECT_TRUE(has_private_use(out));
    char back[96];
    emoji_decode_text(out, back, sizeof back);
    EXPECT_EQ(std::string(back), flag);
}

TEST(NetplayEmoji, FlagsDrawAsGlyphsWithTheSheetElseAsLetters) {
    netplay_page_fixture f;
    std::strcpy(f.model->settings.player_name, "Ann");
    f.model->netplay_page.browse_mode = 2;
    netplay_lobby_info lobby = fake_lobby("l1", "Bravo", 1, 2);
    std::strcpy(lobby.country, "se");
    f.np.lobbies = {lobby};
    f.model->view = launcher_view_lobby_browser;
    {
        emoji_backend_use_font("/no/such/emoji.ttf");
        f.frames(3);
        EXPECT_TRUE(f.ui.shows("[SE]")) << f.ui.texts;
        emoji_backend_use_font("");
    }
    flag_sheet_only sheet;
    f.frames(3);
    EXPECT_FALSE(f.ui.shows("[SE]")) << f.ui.texts;
    EXPECT_TRUE(f.ui.shows("Bravo"));
}

TEST(NetplayEmoji, ChatSendsEmojiAsUtf8AndShowsRemoteLinesEncoded) {
    flag_sheet_only sheet;
    netplay_page_fixture f;
    std::strcpy(f.model->settings.player_name, "Ann");
    f.np.player_name = "Ann";
    f.model->netplay_page.browse_mode = 2;
    f.np.connected = true;
    f.np.server_chat.push_back({});
    std::strcpy(f.np.server_chat[0].name, "Bob\xEE\x80\x80");
    std::strcpy(f.np.server_chat[0].text, "hej\xEF\xA3\xBF there");
    std::strcpy(f.np.server_chat[0].account, "acc-bob");
    f.np.server_chat[0].serial = 1;
    f.model->view = launcher_view_lobby_browser;
    f.frames(3);
    EXPECT_TRUE(f.ui.shows("Bob")) << f.ui.texts;
    EXPECT_TRUE(f.ui.shows("hej there"));
    EXPECT_FALSE(has_private_use(f.ui.texts)) << "a peer's private-use code points are never drawn";

    // The field holds the player's emoji as glyphs (what the edit callback
    // makes of them); the line sent is plain UTF-8.
    const std::string typed = std::string("hi ") + sweden;
    emoji_encode_text(typed.c_str(), f.model->netplay_page.server_chat_input,
                      sizeof f.model->netplay_page.server_chat_input);
    ASSERT_TRUE(has_private_use(f.model->netplay_page.server_chat_input));
    ASSERT_TRUE(f.ui.click_in({"server_chat", "Send"}, f.draw, "netplay_server_chat")) << f.ui.texts;
    f.frames(1);
    ASSERT_EQ(f.np.server_chat.size(), 2u) << f.model->netplay_page.status_text << f.np.count("np_server_chat_send");
    EXPECT_EQ(std::string(f.np.server_chat[1].text), typed);
    EXPECT_EQ(f.model->netplay_page.server_chat_input[0], 0);
}

TEST(NetplayEmoji, KickButtonKeepsItsIdUnderTheBootGlyph) {
    netplay_page_fixture f;
    f.verified_game();
    std::strcpy(f.model->settings.player_name, "Ann");
    auto room = f.np.host_room("Ann", 2);
    fake_netplay_provider::add_member(*room, 1, "Bob", false, true);
    f.frames(3);
    ASSERT_TRUE(f.ui.shows("Bob")) << f.ui.texts;
    ASSERT_TRUE(f.ui.click_in({"lobby_players", 1, "##kick"}, f.draw, "lobby_seats"));
    EXPECT_EQ(f.np.count("np_kick_member"), 1);
    // The host's own row has no kick button: the same press reaches nothing.
    ASSERT_TRUE(f.ui.click_in({"lobby_players", 0, "##kick"}, f.draw, "lobby_seats"));
    EXPECT_EQ(f.np.count("np_kick_member"), 1);
}
