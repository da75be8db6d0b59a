/*
 * Exercises the debug script. dbgscript_parse splits a semicolon-separated string into at most 64
 * commands, and dbgscript_frame then steps through them one call at a time, either changing the
 * launcher model or pushing SDL input events, with wait holding for frames. The parsed script
 * lives in shared state returned by dbgscript_state, so each test calls run_script first and then
 * steps frames in order. dbgscript_frame_preparing is the variant with no model, where model
 * commands stay unconsumed. event_queue drains what the script pushed so the events can be
 * checked.
 */
#include "launcher/shell/frame/dbg_script.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/shell/window/platform_window.h"
#include "tests/launcher/model_fixture.h"

namespace {

TEST(DbgScriptParse, SplitsAndCaps) {
    dbg_script s;
    // Leading spaces and tabs are stripped but trailing ones stay ("wait:2 "), and empty or blank
    // segments, such as the double semicolon and the trailing spaces, add no command.
    dbgscript_parse(&s, "  view:settings;;wait:2 ;\tshot:/tmp/a.png;quit;  ");
    ASSERT_TRUE(s.present);
    ASSERT_EQ(s.count, 4);
    EXPECT_STREQ(s.commands[0], "view:settings");
    EXPECT_STREQ(s.commands[1], "wait:2 ");
    EXPECT_STREQ(s.commands[2], "shot:/tmp/a.png");
    EXPECT_STREQ(s.commands[3], "quit");

    std::string many;
    // 70 commands exceed the cap, so only the first 64, wait:0 through wait:63, are kept.
    for (int i = 0; i < 70; ++i) many += "wait:" + std::to_string(i) + ";";
    dbgscript_parse(&s, many.c_str());
    EXPECT_EQ(s.count, 64);
    EXPECT_STREQ(s.commands[63], "wait:63");

    // Only the first 2,047 characters are kept: a command cut there is cut.
    std::string longer(2040, 'a');
    // 2040 'a's, one ';' and "text:a" make 2047 characters, so the second command is cut after its
    // first letter.
    longer += ";text:abcdefghij";
    dbgscript_parse(&s, longer.c_str());
    ASSERT_EQ(s.count, 2);
    EXPECT_STREQ(s.commands[1], "text:a");

    // Empty, blank-only and null input all leave the script absent with no commands, which also
    // clears the previous parse.
    for (const char* empty : {"", " ; ;; ", static_cast<const char*>(nullptr)}) {
        dbgscript_parse(&s, empty);
        EXPECT_FALSE(s.present);
        EXPECT_EQ(s.count, 0);
    }
}

struct event_queue {
    event_queue() {
        // Video brings the keyboard map that key names resolve through.
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        // Flushing on construction and again on destruction keeps events from other tests out of
        // take's result.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    ~event_queue() { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
    std::vector<SDL_Event> take() {
        std::vector<SDL_Event> out;
        SDL_PumpEvents();
        SDL_Event e;
        // Window events raised by the video subsystem are skipped, so only script-pushed input is
        // counted.
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
            if (e.type != SDL_WINDOWEVENT) out.push_back(e);
        return out;
    }
};

void run_script(const char* value) {
    // Parses into the shared state that dbgscript_frame reads, replacing any earlier script.
    dbgscript_parse(dbgscript_state(), value);
}

TEST(DbgScriptStep, CommandsChangeTheModel) {
    auto model = make_test_model();
    platform_window window{};
    // The expected numbers are the model's view values; an unknown view leaves view 4 in place,
    // player:12 is held to 7, and neither -3 nor x moves player from 0.
    const struct {
        const char* command;
        int view;
        int player;
    } cases[] = {
        {"view:settings", 1, 0},     {"view:controller", 2, 0}, {"view:assist_tools", 5, 0},
        {"view:credits", 6, 0},      {"view:netplay_mode", 8, 0}, {"view:netplay", 3, 0},
        {"view:lobby", 7, 0},        {"view:nowhere", 4, 0},    {"player:5", 4, 5},
        {"player:12", 4, 7},         {"player:-3", 4, 0},       {"player:x", 4, 0},
    };
    for (const auto& c : cases) {
        // View, player and browser_started are reset on each pass so every case starts from the
        // same state.
        model->view = 4;
        model->player = 0;
        model->netplay_page.browser_started = 1;
        run_script(c.command);
        // The first frame runs the single command and returns false because the script is not yet
        // seen as finished.
        EXPECT_FALSE(dbgscript_frame(&window, model.get())) << c.command;
        EXPECT_EQ(model->view, c.view) << c.command;
        EXPECT_EQ(model->player, c.player) << c.command;
        if (c.view == 3) {
            EXPECT_EQ(model->netplay_page.browser_started, 0) << "the browser refreshes";
        }
        // The end is noticed one frame after the last command, and quits.
        EXPECT_TRUE(dbgscript_frame(&window, model.get())) << c.command;
        EXPECT_EQ(model->action, model_action_quit);
        model->action = model_action_none;
    }
}

TEST(DbgScriptStep, WaitsQuitAndUnknownCommands) {
    auto model = make_test_model();
    platform_window window{};
    run_script("wait:2;view:settings;bogus:1;quit;view:credits");
    EXPECT_FALSE(dbgscript_frame(&window, model.get()));  // wait:2
    EXPECT_FALSE(dbgscript_frame(&window, model.get()));  // waiting
    EXPECT_FALSE(dbgscript_frame(&window, model.get()));  // waiting
    // After three frames wait:2 has held two frames past its own, so view:settings has not run and
    // view is still 0; it runs on the fourth.
    EXPECT_EQ(model->view, 0);
    EXPECT_FALSE(dbgscript_frame(&window, model.get()));
    EXPECT_EQ(model->view, 1);
    // The unknown command is reported on stderr and skipped, using up one frame without stopping
    // the script.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dbgscript_frame(&window, model.get()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[dbg] unknown command: bogus:1\n");
    EXPECT_TRUE(dbgscript_frame(&window, model.get())) << "quit ends the script at once";
    EXPECT_EQ(model->action, model_action_quit);
    EXPECT_EQ(model->view, 1) << "nothing after quit runs";

    // With the action already set, the script does nothing.
    run_script("view:credits");
    // The frame returns false rather than true as when a script ends, and view stays 1.
    EXPECT_FALSE(dbgscript_frame(&window, model.get()));
    EXPECT_EQ(model->view, 1);
}

TEST(DbgScriptStep, DuringAPreparationModelCommandsWait) {
    auto model = make_test_model();
    platform_window window{};
    run_script("view:settings;quit");
    // Two preparing frames leave view:settings pending at index 0; only the full frame with a
    // model consumes it, which makes quit the next command.
    EXPECT_FALSE(dbgscript_frame_preparing(&window));
    EXPECT_FALSE(dbgscript_frame_preparing(&window));
    EXPECT_EQ(dbgscript_state()->next, 0) << "view: waits, unconsumed";
    EXPECT_FALSE(dbgscript_frame(&window, model.get()));
    EXPECT_EQ(model->view, 1);
    EXPECT_TRUE(dbgscript_frame_preparing(&window)) << "quit runs while preparing";

    run_script("wait:1;quit");
    // wait:1 is taken by the first preparing frame and holds the second, so quit returns true on
    // the third.
    EXPECT_FALSE(dbgscript_frame_preparing(&window));
    EXPECT_FALSE(dbgscript_frame_preparing(&window));
    EXPECT_TRUE(dbgscript_frame_preparing(&window));
}

TEST(DbgScriptStep, PushesPadKeyTextAndClickEvents) {
    event_queue queue;
    auto model = make_test_model();
    platform_window window{};

    // Only padbutton:3 and padaxis:1,-32768 are in range: the button yields a down and an up event
    // and the axis one motion event, three in all; the other four commands push nothing. Six
    // frames run one command each.
    run_script("padbutton:3;padbutton:32;padbutton:-1;padaxis:1,-32768;padaxis:6,10;padaxis:2,40000");
    for (int i = 0; i < 6; ++i) dbgscript_frame(&window, model.get());
    std::vector<SDL_Event> events = queue.take();
    ASSERT_EQ(events.size(), 3u) << "out-of-range pads push nothing";
    EXPECT_EQ(events[0].type, SDL_CONTROLLERBUTTONDOWN);
    EXPECT_EQ(events[0].cbutton.which, 42);
    EXPECT_EQ(events[0].cbutton.button, 3);
    EXPECT_EQ(events[1].type, SDL_CONTROLLERBUTTONUP);
    EXPECT_EQ(events[2].type, SDL_CONTROLLERAXISMOTION);
    EXPECT_EQ(events[2].caxis.which, 42);
    EXPECT_EQ(events[2].caxis.axis, 1);
    EXPECT_EQ(events[2].caxis.value, -32768);

    testing::internal::CaptureStderr();
    // Both "escape" and "Return" resolve; each known key yields a down and an up event, four in
    // total, while the unknown name is only logged.
    run_script("key:escape;key:Return;key:NoSuchKey");
    for (int i = 0; i < 3; ++i) dbgscript_frame(&window, model.get());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[dbg] unknown key: NoSuchKey\n");
    events = queue.take();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, SDL_KEYDOWN);
    EXPECT_EQ(events[0].key.keysym.scancode, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(events[1].type, SDL_KEYUP);
    EXPECT_EQ(events[2].key.keysym.scancode, SDL_SCANCODE_RETURN);

    // 40 'z' bytes plus a final multibyte sequence make 42 bytes; an SDL text event holds 32 bytes
    // with its terminator, so the first event carries 31 bytes and the remaining 11 go in the
    // second.
    const std::string long_text = "text:" + std::string(40, 'z') + "\xC3\xA9";
    run_script(long_text.c_str());
    dbgscript_frame(&window, model.get());
    events = queue.take();
    ASSERT_EQ(events.size(), 2u) << "42 bytes take two text events";
    EXPECT_EQ(std::string(events[0].text.text), std::string(31, 'z'));
    EXPECT_EQ(std::string(events[1].text.text), std::string(9, 'z') + "\xC3\xA9");

    // click:10.5,20 pushes a motion and then a left press and release with x truncated to 10;
    // click:bad pushes nothing.
    run_script("click:10.5,20;click:bad");
    dbgscript_frame(&window, model.get());
    dbgscript_frame(&window, model.get());
    events = queue.take();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, SDL_MOUSEMOTION);
    EXPECT_EQ(events[0].motion.x, 10);
    EXPECT_EQ(events[1].type, SDL_MOUSEBUTTONDOWN);
    EXPECT_EQ(events[1].button.button, SDL_BUTTON_LEFT);
    EXPECT_EQ(events[1].button.clicks, 1);
    EXPECT_EQ(events[1].button.y, 20);
    EXPECT_EQ(events[2].type, SDL_MOUSEBUTTONUP);
}

TEST(DbgScriptShot, RefusesEmptySizes) {
    testing::internal::CaptureStderr();
    // Zero or negative sizes are refused before anything is written or printed.
    EXPECT_FALSE(dbgscript_shot("/tmp/never.png", 0, 10));
    EXPECT_FALSE(dbgscript_shot("/tmp/never.png", 10, -1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
