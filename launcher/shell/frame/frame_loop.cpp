/*
 * Runs the launcher's user interface as an ImGui frame loop over SDL and GL, and loads and frees
 * the pictures its pages draw from the shared launcher_pics. dvl_backend_run sets up the context,
 * the platform and renderer backends, the pictures and the debug script. Each frame it then pumps
 * events, rebuilds fonts when the scale changes, polls pads and draws either the launcher frame or
 * the prepare modal, then swaps. A single prep_job lives on that function's stack and is published
 * through launcher_prep_job while the loop runs; while it runs, events reach only ImGui and pads
 * and binds captures are left alone. After the loop, teardown runs and a bare window close becomes
 * play when in game, else quit.
 */
#include "launcher/shell/frame/frame_loop.h"

#include <SDL.h>
#include <imgui/imgui.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/video/gl_api.h"
#include "launcher/core/files/boot_timing.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/bios/launcher_bios.h"
#include "launcher/core/play/launch_prep.h"
#include "launcher/core/play/launch_readiness.h"
#include "launcher/core/play/prepare_modal.h"
#include "launcher/core/launcher_init.h"
#include "launcher/core/launcher_text.h"
#include "launcher/core/media/removable_media.h"
#include "launcher/input/capture/binds_capture.h"
#include "launcher/input/pages/binds_table.h"
#include "launcher/netplay/files/moderation.h"
#include "launcher/shell/frame/dbg_script.h"
#include "launcher/shell/fonts/emoji_glyph_cache.h"
#include "launcher/shell/fonts/flag_sheet.h"
#include "launcher/shell/gallery/cover_gallery.h"
#include "launcher/shell/fonts/launcher_fonts.h"
#include "launcher/shell/frame/frame_draw.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/shell/render/imgui_gl_renderer.h"
#include "launcher/shell/window/imgui_sdl_platform.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/window/launcher_window.h"
#include "launcher/shell/pads/launcher_pads.h"
#include "launcher/shell/window/platform_window.h"
#include "launcher/shell/window/sdl_port.h"
#include "platform/files/paths.h"
#include "platform/env.h"
#include "platform/files/regular_file.h"

// Reset and filled by load_pictures at loop start, and emptied by delete_pictures at loop end;
// pages read it between the two.
launcher_pictures launcher_pics;

namespace {

// Resolves the name through asset_path before loading it.
gl_texture load_picture(const std::string& name) { return texture_load(asset_path(name.c_str()).c_str()); }

// A pad picture without an alpha channel has its background keyed out.
gl_texture load_pad_picture(const std::string& name) {
    // Reads the first 18 bytes. Only a full read with byte 16 equal to 32 loads the file plain; a
    // missing file, a short read or any other value takes the keyed loader with 24.
    const std::string path = asset_path(name.c_str());
    unsigned char header[18] = {};
    size_t got = 0;
    if (std::FILE* file = platform_open_regular_file(path.c_str(), UINT64_MAX)) {
        got = std::fread(header, 1, sizeof header, file);
        std::fclose(file);
    }
    if (got == sizeof header && header[16] == 32) return texture_load(path.c_str());
    return texture_load_keyed(path.c_str(), 24);
}

void load_pictures(const launcher_model* model) {
    // Starts from an empty set, so every picture the branches below skip stays empty.
    launcher_pics = launcher_pictures{};
    const system_profile* profile = model->profile;
    const std::string img = "assets/img/";
    // A non-empty cover_image is resolved as given, without the img folder prefix; otherwise
    // boxart.tga from that folder is used.
    launcher_pics.cover = model->cover_image && model->cover_image[0]
                              ? texture_load(asset_path(model->cover_image).c_str())
                              : load_picture(img + "boxart.tga");
    // Without a profile pad image, pad.tga is used, and either way the picture goes through the
    // keyed loader.
    const char* pad = profile && profile->pad_image ? profile->pad_image : "pad.tga";
    launcher_pics.pad = load_pad_picture(img + pad);
    if (profile && profile->pad_image_analog) launcher_pics.pad_analog = load_picture(img + profile->pad_image_analog);
    if (profile && profile->pad_image_digital)
        launcher_pics.pad_digital = load_picture(img + profile->pad_image_digital);
    // A profile's brand image replaces brand_mark.tga, and an empty name from the profile loads no
    // brand mark at all.
    const char* brand = profile && profile->brand_image ? profile->brand_image : "brand_mark.tga";
    if (brand[0]) launcher_pics.brand_mark = load_picture(img + brand);
    if (profile && profile->wordmark_image && profile->wordmark_image[0])
        launcher_pics.wordmark = load_picture(img + profile->wordmark_image);
    // The five cart pictures and the empty tpak are loaded only when the model reports at least
    // one pak.
    if (launcher_pak_count(model) >= 1) {
        const char* carts[] = {"cart_empty.tga", "cart_red.tga", "cart_blue.tga", "cart_yellow.tga", "cart_green.tga"};
        for (int i = 0; i < 5; ++i) launcher_pics.cart[i] = load_picture(img + carts[i]);
        launcher_pics.tpak_empty = load_picture(img + "tpak_empty.tga");
    }
    launcher_pics.verdict_ok = load_picture(img + "verdict_ok.tga");
    launcher_pics.verdict_warn = load_picture(img + "verdict_warn.tga");
    launcher_pics.verdict_bad = load_picture(img + "verdict_bad.tga");
    launcher_pics.verdict_none = load_picture(img + "verdict_none.tga");
    launcher_pics.memcard = load_picture(img + "memcard.tga");
    // A missing flag sheet is only logged, and loading goes on.
    if (!flag_sheet_load(asset_path("assets/img/flags.png").c_str()))
        std::fprintf(stderr, "[dvl] no flag sheet at assets/img/flags.png; flags fall back to the emoji provider\n");
}

// Frees every texture in launcher_pics, including all five cart slots, whichever were loaded.
void delete_pictures() {
    gl_texture* all[] = {&launcher_pics.cover,        &launcher_pics.pad,          &launcher_pics.pad_analog,
                         &launcher_pics.pad_digital,  &launcher_pics.brand_mark,   &launcher_pics.wordmark,
                         &launcher_pics.verdict_ok,   &launcher_pics.verdict_warn, &launcher_pics.verdict_bad,
                         &launcher_pics.verdict_none, &launcher_pics.memcard,      &launcher_pics.tpak_empty};
    for (gl_texture* t : all) texture_delete(t);
    for (gl_texture& t : launcher_pics.cart) texture_delete(&t);
}

// Turns pixel coordinates into logical ones by dividing by the window's pixel ratio and
// truncating. For example, ratio 2 maps x 801 to 400. Other event types pass through unchanged.
void divide_mouse(SDL_Event* event, float ratio) {
    switch (event->type) {
    case SDL_MOUSEMOTION:
        event->motion.x = int(float(event->motion.x) / ratio);
        event->motion.y = int(float(event->motion.y) / ratio);
        event->motion.xrel = int(float(event->motion.xrel) / ratio);
        event->motion.yrel = int(float(event->motion.yrel) / ratio);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        event->button.x = int(float(event->button.x) / ratio);
        event->button.y = int(float(event->button.y) / ratio);
        break;
    case SDL_MOUSEWHEEL:
        event->wheel.mouseX = int(float(event->wheel.mouseX) / ratio);
        event->wheel.mouseY = int(float(event->wheel.mouseY) / ratio);
        break;
    default:
        break;
    }
}

// Button presses from both the game-controller and the raw joystick APIs count as pad input.
bool is_pad_button_down(const SDL_Event& event) {
    return event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_JOYBUTTONDOWN;
}

}  // namespace

bool dvl_gamepad_nav_allowed(const launcher_model* model, bool pad_button_seen) {
    return pad_button_seen && !model->capture_armed && !model->capture_camera && !model->capture_hotkey &&
           !binds_auto_map_running();
}

namespace {

// A failed or cancelled preparation: its text on the mods page.
void show_prep_error(const prep_job* job, launcher_model* model) {
    // The request's error text wins over the job's own error text when both are set.
    text_copy(model->mods_status, sizeof model->mods_status,
              job->request_error_text[0] ? job->request_error_text : job->job_error_text);
    launcher_set_view(model, launcher_view_mods);
}

// A finished preparation: join its worker and turn it into PLAY, the end of
// the launcher, or its error shown on the mods page.
void finish_preparation(prep_job* job, platform_window* window, launcher_model* model) {
    // A worker that could not be started left nothing to join.
    if (job->worker.joinable()) job->worker.join();
    // A close, asked for by the job or by the window, outranks the job's outcome: no status is
    // written, and the loop breaks on close_requested.
    job->running = false;
    if (job->closing || window->close_requested) {
        window->close_requested = true;
        return;
    }
    // The cancel message goes into request_error_text so that show_prep_error picks it over any
    // job error.
    if (job->cancel) {
        text_copy(job->request_error_text, sizeof job->request_error_text, "Preparation canceled.");
    } else if (job->succeeded) {
        model->mods_status[0] = 0;
        if (job->launch_when_done) model->action = model_action_play;
        return;
    }
    show_prep_error(job, model);
}

// Matches only once a request has been recorded and both the provider and the path are the same.
bool same_request(const prep_job* job, const mod_provider* provider, const char* path) {
    return job->request_recorded && job->request_provider == provider && job->request_path == path;
}

}  // namespace

// Blocked while a job runs, an action is pending, the window is closing, no file is selected, a
// job is busy, the game is running, or a netplay view is shown. It also needs a provider with all
// four hooks and a non-empty ROM path.
bool dvl_auto_prepare_due(const prep_job* job, const launcher_model* model, bool close_requested) {
    if (job->running || model->action != model_action_none || close_requested || !model->file_selected ||
        model->job_busy || model->in_game)
        return false;
    switch (model->view) {
    case launcher_view_lobby_browser:
    case launcher_view_lobby_room:
    case launcher_view_netplay_hub:
    case launcher_view_netplay_sign_in:
        return false;
    default:
        break;
    }
    const mod_provider* p = model->mods;
    return p && p->prepare_async && p->provider_commit && p->provider_prepare_apply && p->provider_prepare_query &&
           launcher_result_rom_path(model)[0];
}

void dvl_auto_prepare(prep_job* job, launcher_model* model) {
    const mod_provider* p = model->mods;
    const char* path = launcher_result_rom_path(model);
    // A failed query is not repeated until the path or the provider changes.
    if (job->request_failed && same_request(job, p, path)) return;
    // prep_needs_prepare fills value. A false result records the request with value 0 and marks it
    // failed, so the check above skips later frames for that same path and provider.
    uint64_t value = 0;
    if (!prep_needs_prepare(job, p, &value)) {
        prep_request(job, p, path, 0);
        job->request_failed = true;
        show_prep_error(job, model);
        return;
    }
    // The same path, provider and value were already asked about, so nothing is repeated.
    if (same_request(job, p, path) && job->request_value == value) return;
    if (!prep_request(job, p, path, value)) {
        show_prep_error(job, model);
        return;
    }
    // prep_apply returning 3 shows the error and 1 clears the status; any other result leaves the
    // status as it is.
    const int r = prep_apply(job, p, path, false);
    if (r == 3) show_prep_error(job, model);
    else if (r == 1) model->mods_status[0] = 0;
}

int dvl_backend_run(platform_window* window, launcher_model* model, const launcher_theme* theme) {
    // launcher_prep_job points at this stack job only until the end of this function.
    prep_job job;
    launcher_prep_job = &job;
    boot_timing("dvl:backend_run:begin");
    compat_check_version();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // ImGui keeps no ini file of window positions.
    io.IniFilename = nullptr;
    bool pad_button_seen = false;
    // Only a value whose first character is '1' turns on nav-always.
    const char* nav_always = platform_getenv("QMT_NAV_ALWAYS");
    compat_set_nav_always(nav_always && nav_always[0] == '1');

    active_theme = theme;
    imgui_sdl_init(window->window);
    imgui_gl_init();
    boot_timing("dvl:imgui_gl_ready");
    load_pictures(model);
    boot_timing("dvl:textures_loaded");
    dbgscript_load();
    if (model->netplay_on) moderation_load(platform_exe_dir().c_str());

    // A positive QMT_SMOKE_FRAMES caps how many frames run before the loop closes itself.
    int smoke_limit = 0;
    if (const char* smoke = platform_getenv("QMT_SMOKE_FRAMES")) smoke_limit = SDL_atoi(smoke);
    int smoke_count = 0;
    // 0.0f differs from any nonzero ui_scale, so fonts are built on the first frame.
    float fonts_scale = 0.0f;
    launcher_pads = {};
    bool first_swap_done = false;

    // A running job keeps the loop going even after an action or a close, so that
    // finish_preparation can join its worker.
    while ((model->action == model_action_none && !window->close_requested) || job.running) {
        if (job.running && job.finished) {
            finish_preparation(&job, window, model);
            if (window->close_requested || model->action != model_action_none) break;
        }
        // Past the frame cap, the loop closes at once when no job runs; otherwise it asks the job
        // to close and keeps looping until the job finishes.
        if (smoke_limit > 0 && ++smoke_count > smoke_limit) {
            if (!job.running) {
                window->close_requested = true;
                break;
            }
            job.closing = true;
        }
        SDL_Event event;
        // Waits at most 16 ms for a first event, so frames keep drawing without input, then drains
        // the rest of the queue.
        if (SDL_WaitEventTimeout(&event, 16)) {
            do {
                // Mouse positions are made logical before any handler sees them.
                if (window->pixel_ratio != 1.0f) divide_mouse(&event, window->pixel_ratio);
                if (sdl_port_is_close_request(event)) {
                    // While a job runs, a close request only marks the job as closing; the window
                    // closes after finish_preparation.
                    if (job.running) job.closing = true;
                    else window->close_requested = true;
                }
                // During a job, events reach only ImGui for the prepare modal; binds capture and
                // pad tracking are skipped.
                if (job.running) {
                    imgui_sdl_process_event(&event);
                    continue;
                }
                // The binds capture takes events first, and an event it consumes reaches neither
                // pad tracking nor ImGui.
                if (binds_capture_event(model, &event)) continue;
                if (is_pad_button_down(event)) pad_button_seen = true;
                imgui_sdl_process_event(&event);
            } while (SDL_PollEvent(&event));
        }
        platform_refresh_size(window);
        if (window->ui_scale != fonts_scale || emoji_fonts_dirty()) {
            dvl_build_fonts_and_style(theme, window->ui_scale);
            fonts_scale = window->ui_scale;
            if (!first_swap_done) boot_timing("dvl:fonts_built");
        }
        if (!job.running) {
            // Pads are reopened and auto-assigned every frame, but only when no job runs.
            launcher_pads.count = pads_open_all(launcher_pads.pads, launcher_pad_slots, model->gyro_feature);
            binds_pads_autoassign(model);
            binds_capture_frame(model);
        }

        imgui_gl_new_frame();
        // Gamepad navigation is set fresh each frame, so starting a capture or a job turns it off
        // right away.
        if (!job.running && dvl_gamepad_nav_allowed(model, pad_button_seen))
            io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
        else
            io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;
        imgui_sdl_new_frame();
        // On a scaled window, ImGui works in logical size with the pixel ratio as framebuffer
        // scale; a minimized window gets a zero display size.
        if (window->window && window->pixel_ratio != 1.0f && window->logical_width > 0) {
            if (SDL_GetWindowFlags(window->window) & SDL_WINDOW_MINIMIZED) {
                io.DisplaySize = ImVec2(0, 0);
            } else {
                io.DisplaySize = ImVec2(float(window->logical_width), float(window->logical_height));
                io.DisplayFramebufferScale = ImVec2(window->pixel_ratio, window->pixel_ratio);
            }
        }
        ImGui::NewFrame();
        compat_nav_cursor_keep_visible();
        if (job.running) {
            // The provider sees the cancel through its progress callback.
            if ((job.closing || window->close_requested) && job.prepare_run_fn) job.cancel = true;
            draw_prepare_modal(theme);
        } else {
            dvl_draw_frame(model, theme, float(window->logical_width), float(window->logical_height));
        }
        ImGui::Render();
        // Runs after Render, so the active item and the open popups are those of the frame just
        // built; an open popup or a focused widget delays the check.
        if (dvl_auto_prepare_due(&job, model, window->close_requested) && !ImGui::IsAnyItemActive() &&
            !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
            dvl_auto_prepare(&job, model);
        if (job.spawn_pending) {
            // A spawn that happens after a close was requested starts already marked as closing.
            if (window->close_requested) job.closing = true;
            prep_job_spawn(&job);
        }

        gl.Viewport(0, 0, window->pixel_width, window->pixel_height);
        gl.ClearColor(theme->bg.r, theme->bg.g, theme->bg.b, theme->bg.a);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        imgui_gl_render(ImGui::GetDrawData());
        // During a job, the debug script may only ask the job to close.
        if (!job.running) dbgscript_frame(window, model);
        else if (dbgscript_frame_preparing(window)) job.closing = true;
        platform_swap(window);
        if (!first_swap_done) {
            first_swap_done = true;
            boot_timing("dvl:first_swap");
        }
    }

    boot_timing("dvl:action_requested");
    // Pad assignments are remembered only when the launcher ends in play or restart.
    if (model->action == model_action_play || model->action == model_action_restart) binds_pads_remember(model);
    pads_close_all();
    launcher_pads = {};
    boot_timing("dvl:input_closed");
    cover_gallery_clear();
    delete_pictures();
    imgui_gl_shutdown();
    imgui_sdl_shutdown();
    ImGui::DestroyContext();
    active_theme = nullptr;
    boot_timing("dvl:backend_closed");
    // A close without a chosen action resumes the game when in game, after the prelaunch check,
    // and quits otherwise.
    if (window->close_requested && model->action == model_action_none) {
        if (model->in_game) {
            // Closing the in-game launcher resumes the game.
            launcher_prelaunch_check(model);
            model->action = model_action_play;
        } else {
            model->action = model_action_quit;
        }
    }
    launcher_prep_job = nullptr;
    return model->action;
}
