// The settings pages' option rows: cyclers move a value to the next of its
// list, labels name the current value, setters clamp, toggles flip, and
// predicates tell whether a row exists. Each takes the model first and does
// nothing for a null model or when the flag that offers the row is clear.
#pragma once

// Only pointers to the model are used here, so this forward declaration is enough and callers need
// not see the model's layout.
struct launcher_model;

// Cyclers.
void launcher_cycle_sample_rate(launcher_model* model);
// Each cycler has a label function with the same stem below; passing such a pair, for example
// launcher_cycle_aspect and launcher_aspect_label, to launcher_option_choices lists the values
// that row can take.
void launcher_cycle_window_size(launcher_model* model);
void launcher_cycle_presentation_target(launcher_model* model);
void launcher_cycle_rewind_buffer(launcher_model* model);
void launcher_cycle_rewind_interval(launcher_model* model);
void launcher_cycle_antialiasing(launcher_model* model);
void launcher_cycle_supersampling(launcher_model* model);
void launcher_cycle_fmv_filter(launcher_model* model);
void launcher_cycle_scaling_filter(launcher_model* model);
void launcher_cycle_aspect(launcher_model* model);
void launcher_cycle_screen_layout(launcher_model* model);
void launcher_cycle_screen_model(launcher_model* model);
void launcher_cycle_language(launcher_model* model);
void launcher_cycle_texture_filter(launcher_model* model);

// Labels. Formatted ones live in one static buffer per function, valid
// until that function is called again (UI thread only).
const char* launcher_sample_rate_label(const launcher_model* model);
const char* launcher_window_size_label(const launcher_model* model);
const char* launcher_presentation_target_label(const launcher_model* model);
const char* launcher_rewind_buffer_label(const launcher_model* model);
const char* launcher_rewind_interval_label(const launcher_model* model);
const char* launcher_antialiasing_label(const launcher_model* model);
const char* launcher_supersampling_label(const launcher_model* model);
const char* launcher_fmv_filter_label(const launcher_model* model);
// Fullscreen and VSync have labels but no cycler; they change through launcher_set_fullscreen,
// launcher_set_vsync and launcher_toggle_vsync.
const char* launcher_fullscreen_label(const launcher_model* model);
const char* launcher_vsync_label(const launcher_model* model);
const char* launcher_scaling_filter_label(const launcher_model* model);
const char* launcher_aspect_label(const launcher_model* model);
const char* launcher_screen_layout_label(const launcher_model* model);
const char* launcher_screen_model_label(const launcher_model* model);
const char* launcher_language_label(const launcher_model* model);
const char* launcher_texture_filter_label(const launcher_model* model);
// The audio device has no cycler; it is set by name through launcher_set_audio_device.
const char* launcher_audio_device_label(const launcher_model* model);
const char* launcher_hotkey_name(int index);
const char* launcher_renderer_label(const launcher_model* model);
// Gives the name at an index without changing the selection, so a list can be built from
// launcher_renderer_count entries before launcher_set_renderer picks one by index.
const char* launcher_renderer_name(const launcher_model* model, int index);
const char* launcher_internal_res_label(const launcher_model* model);
// Split the same way as the renderer: a name by index, launcher_internal_res_count for the list
// length, launcher_internal_res_index for the current entry and launcher_set_internal_resolution
// to choose one.
const char* launcher_internal_res_name(const launcher_model* model, int index);
const char* launcher_internal_res_help(const launcher_model* model);
// Returns a number rather than text, paired by name with launcher_set_scanline_strength.
int launcher_scanline_strength(const launcher_model* model);

// Setters.
void launcher_set_fullscreen(launcher_model* model, int mode);
void launcher_set_window_scale(launcher_model* model, int scale);
void launcher_set_runahead(launcher_model* model, int frames);
void launcher_set_vsync(launcher_model* model, int mode);
void launcher_set_scanline_strength(launcher_model* model, int strength);
// Takes a change relative to the current volume, not an absolute level.
void launcher_adjust_volume(launcher_model* model, int delta);
void launcher_set_audio_device(launcher_model* model, const char* name);
void launcher_set_hd_pack_dir(launcher_model* model, const char* path);
void launcher_set_msu1_dir(launcher_model* model, const char* path);
void launcher_set_shader(launcher_model* model, const char* path);
void launcher_clear_shader(launcher_model* model);
void launcher_set_internal_resolution(launcher_model* model, int index);
void launcher_set_renderer(launcher_model* model, int index);
void launcher_sync_renderer_id(launcher_model* model);
void launcher_solar_set_postal_code(launcher_model* model, const char* text);
void launcher_solar_set_country(launcher_model* model, const char* text);
void launcher_solar_set_fixed(launcher_model* model, int fixed);
void launcher_solar_set_level(launcher_model* model, int level);
void launcher_solar_set_irradiance(launcher_model* model, int watts);

// Toggles.
void launcher_toggle_linear_filtering(launcher_model* model);
void launcher_toggle_affine_smoothing(launcher_model* model);
void launcher_toggle_frame_blend(launcher_model* model);
void launcher_toggle_frame_interpolation(launcher_model* model);
void launcher_toggle_hd_textures(launcher_model* model);
void launcher_toggle_integer_scaling(launcher_model* model);
void launcher_toggle_msu1(launcher_model* model);
void launcher_toggle_rewind(launcher_model* model);
void launcher_toggle_scanlines(launcher_model* model);
void launcher_toggle_skip_fmvs(launcher_model* model);
void launcher_toggle_hq_spu(launcher_model* model);
void launcher_toggle_vsync(launcher_model* model);
void launcher_toggle_stylus(launcher_model* model);
void launcher_toggle_multitap(launcher_model* model);
void launcher_toggle_multitap_analog(launcher_model* model);
void launcher_toggle_skip_launcher(launcher_model* model);
void launcher_skip_launcher_confirm(launcher_model* model);
void launcher_skip_launcher_cancel(launcher_model* model);

// Predicates.
bool launcher_internal_res_offered(const launcher_model* model);
int launcher_internal_res_count(const launcher_model* model);
int launcher_internal_res_index(const launcher_model* model);
bool launcher_renderer_offered(const launcher_model* model);
int launcher_renderer_count(const launcher_model* model);
// Features here come as an _offered and an _on predicate: the first decides whether the row is
// shown, the second reads its current state.
bool launcher_render_thread_offered(const launcher_model* model);
bool launcher_render_thread_on(const launcher_model* model);
bool launcher_multitap_offered(const launcher_model* model);
bool launcher_multitap_on(const launcher_model* model);
bool launcher_multitap_analog_offered(const launcher_model* model);
bool launcher_multitap_analog_on(const launcher_model* model);
bool launcher_stylus_offered(const launcher_model* model);
bool launcher_stylus_on(const launcher_model* model);

// Lists every label a cycler reaches, on a scratch copy of the model, until
// a label repeats (at most 64). Returns their number; 0 when an argument is
// missing. The texts stay valid until the next call.
using option_advance_fn = void (*)(launcher_model* model);
using option_label_fn = const char* (*)(const launcher_model* model);
using option_emit_fn = void (*)(const char* label, void* user);
// The advance and label callbacks must describe the same row, such as a cycler and its label
// above, because each step advances the scratch model and reads the label from it; emit receives
// each label together with the unchanged user pointer.
int launcher_option_choices(const launcher_model* model, option_advance_fn advance, option_label_fn label,
                            option_emit_fn emit, void* user);
