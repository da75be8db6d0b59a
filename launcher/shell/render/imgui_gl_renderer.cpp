/*
 * Draws Dear ImGui's frame output with an OpenGL 3.3 core program through the host's GL table.
 * imgui_gl_init stores a renderer_data in ImGui's IO, and every other call finds it there and does
 * nothing without it. imgui_gl_new_frame creates the program, the two shared buffers and the font
 * atlas texture when missing, so it must run before imgui_gl_render draws anything. Each render
 * makes a vertex array object, uploads each draw list in turn into the shared buffers, issues its
 * commands with scissoring and deletes the VAO. imgui_gl_shutdown deletes the GL objects and
 * clears the IO fields.
 */
#include "launcher/shell/render/imgui_gl_renderer.h"

#include <imgui/imgui.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "host/video/gl_api.h"

namespace {

// GL objects and locations shared by all calls; the two sizes are the bytes last allocated for
// each buffer, and they only grow.
struct renderer_data {
    GLuint program = 0;
    GLint tex_location = -1;
    GLint projection_location = -1;
    GLuint position_attrib = 0;
    GLuint uv_attrib = 0;
    GLuint colour_attrib = 0;
    GLuint vertex_buffer = 0;
    GLuint index_buffer = 0;
    GLsizeiptr vertex_buffer_size = 0;
    GLsizeiptr index_buffer_size = 0;
    GLuint font_texture = 0;
};

// Null without an ImGui context or before imgui_gl_init has stored the data.
renderer_data* data() {
    return ImGui::GetCurrentContext() ? static_cast<renderer_data*>(ImGui::GetIO().BackendRendererUserData)
                                      : nullptr;
}

const char* const vertex_source =
    "#version 330 core\n"
    "layout (location = 0) in vec2 Position;\n"
    "layout (location = 1) in vec2 UV;\n"
    "layout (location = 2) in vec4 Color;\n"
    "uniform mat4 ProjMtx;\n"
    "out vec2 Frag_UV;\n"
    "out vec4 Frag_Color;\n"
    "void main() {\n"
    "    Frag_UV = UV;\n"
    "    Frag_Color = Color;\n"
    "    gl_Position = ProjMtx * vec4(Position.xy, 0, 1);\n"
    "}\n";

const char* const fragment_source =
    "#version 330 core\n"
    "in vec2 Frag_UV;\n"
    "in vec4 Frag_Color;\n"
    "uniform sampler2D Texture;\n"
    "layout (location = 0) out vec4 Out_Color;\n"
    "void main() {\n"
    "    Out_Color = Frag_Color * texture(Texture, Frag_UV.st);\n"
    "}\n";

// A failed compile is written to stderr with up to 511 characters of log, and the shader is
// returned either way.
GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = "";
        gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "[launcher] UI shader failed: %s\n", log);
    }
    return shader;
}

void create_fonts_texture(renderer_data* bd) {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // The atlas pixels are RGBA rows of 4 bytes per pixel, so an unpack alignment of 4 fits them.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    gl.GenTextures(1, &bd->font_texture);
    gl.BindTexture(GL_TEXTURE_2D, bd->font_texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    // The atlas's texture ID is the GL name widened through intptr_t; imgui_gl_render turns it
    // back the same way.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(bd->font_texture)));
}

void create_device_objects(renderer_data* bd) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex_source);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source);
    bd->program = gl.CreateProgram();
    gl.AttachShader(bd->program, vs);
    gl.AttachShader(bd->program, fs);
    gl.LinkProgram(bd->program);
    // Deleting the shaders after linking only marks them; they are freed with the program.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    bd->tex_location = gl.GetUniformLocation(bd->program, "Texture");
    bd->projection_location = gl.GetUniformLocation(bd->program, "ProjMtx");
    bd->position_attrib = GLuint(gl.GetAttribLocation(bd->program, "Position"));
    bd->uv_attrib = GLuint(gl.GetAttribLocation(bd->program, "UV"));
    bd->colour_attrib = GLuint(gl.GetAttribLocation(bd->program, "Color"));
    gl.GenBuffers(1, &bd->vertex_buffer);
    gl.GenBuffers(1, &bd->index_buffer);
    // Zero sizes make the first render allocate both buffers.
    bd->vertex_buffer_size = bd->index_buffer_size = 0;
}

// Sets all the GL state a frame needs; it runs again when a draw list asks for
// ImDrawCallback_ResetRenderState.
void setup_state(renderer_data* bd, ImDrawData* draw_data, int fb_width, int fb_height, GLuint vao) {
    gl.Enable(GL_BLEND);
    gl.BlendEquation(GL_FUNC_ADD);
    // Colour blends by source alpha, while alpha adds the source alpha to the destination alpha
    // scaled by one minus it.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_STENCIL_TEST);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Viewport(0, 0, fb_width, fb_height);
    const float l = draw_data->DisplayPos.x;
    const float r = draw_data->DisplayPos.x + draw_data->DisplaySize.x;
    const float t = draw_data->DisplayPos.y;
    const float b = draw_data->DisplayPos.y + draw_data->DisplaySize.y;
    // Column-major orthographic projection from display to clip space. With DisplayPos (0, 0) and
    // DisplaySize (800, 600), x 0 maps to -1 and 800 to 1, y 0 to 1 and 600 to -1, so y points
    // down as in ImGui.
    const float projection[4][4] = {
        {2.0f / (r - l), 0.0f, 0.0f, 0.0f},
        {0.0f, 2.0f / (t - b), 0.0f, 0.0f},
        {0.0f, 0.0f, -1.0f, 0.0f},
        {(r + l) / (l - r), (t + b) / (b - t), 0.0f, 1.0f},
    };
    gl.UseProgram(bd->program);
    gl.Uniform1i(bd->tex_location, 0);
    gl.UniformMatrix4fv(bd->projection_location, 1, GL_FALSE, &projection[0][0]);
    // The VAO is bound before the element buffer because the element-array binding is stored in
    // the VAO.
    gl.BindVertexArray(vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, bd->vertex_buffer);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, bd->index_buffer);
    gl.EnableVertexAttribArray(bd->position_attrib);
    gl.EnableVertexAttribArray(bd->uv_attrib);
    gl.EnableVertexAttribArray(bd->colour_attrib);
    // The layouts follow ImDrawVert: two floats of position, two of UV and four normalised bytes
    // of colour.
    gl.VertexAttribPointer(bd->position_attrib, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                           reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    gl.VertexAttribPointer(bd->uv_attrib, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                           reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    gl.VertexAttribPointer(bd->colour_attrib, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                           reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
}

}  // namespace

bool imgui_gl_init() {
    ImGuiIO& io = ImGui::GetIO();
    // Refuses a second init and a context whose GL table is not loaded.
    if (io.BackendRendererUserData || !gl_api_loaded()) return false;
    io.BackendRendererUserData = IM_NEW(renderer_data)();
    io.BackendRendererName = "launcher_gl33";
    // ImGui may then split lists with VtxOffset, which imgui_gl_render applies as the base vertex,
    // so lists with more vertices than 16-bit indices reach still draw.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    return true;
}

void imgui_gl_invalidate_fonts() {
    renderer_data* bd = data();
    if (!bd || !bd->font_texture) return;
    gl.DeleteTextures(1, &bd->font_texture);
    bd->font_texture = 0;
    // The next imgui_gl_new_frame sees font_texture 0 and builds the atlas texture again.
    ImGui::GetIO().Fonts->SetTexID(nullptr);
}

void imgui_gl_shutdown() {
    renderer_data* bd = data();
    if (!bd) return;
    // Runs before IM_DELETE because it reaches bd again through data().
    imgui_gl_invalidate_fonts();
    if (bd->vertex_buffer) gl.DeleteBuffers(1, &bd->vertex_buffer);
    if (bd->index_buffer) gl.DeleteBuffers(1, &bd->index_buffer);
    if (bd->program) gl.DeleteProgram(bd->program);
    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererName = nullptr;
    io.BackendRendererUserData = nullptr;
    IM_DELETE(bd);
}

void imgui_gl_new_frame() {
    renderer_data* bd = data();
    if (!bd) return;
    if (!bd->program) create_device_objects(bd);
    if (!bd->font_texture) create_fonts_texture(bd);
}

void imgui_gl_render(ImDrawData* draw_data) {
    renderer_data* bd = data();
    if (!bd || !draw_data || !bd->program) return;
    // Framebuffer size in pixels: DisplaySize 800 x 600 with FramebufferScale 2 gives 1600 x 1200.
    // A zero or negative size, as for a minimised window, draws nothing.
    const int fb_width = int(draw_data->DisplaySize.x * draw_data->FramebufferScale.x);
    const int fb_height = int(draw_data->DisplaySize.y * draw_data->FramebufferScale.y);
    if (fb_width <= 0 || fb_height <= 0) return;

    GLuint vao = 0;
    gl.GenVertexArrays(1, &vao);
    gl.ActiveTexture(GL_TEXTURE0);
    setup_state(bd, draw_data, fb_width, fb_height, vao);
    const ImVec2 clip_off = draw_data->DisplayPos;
    const ImVec2 clip_scale = draw_data->FramebufferScale;
    // The index type follows the size ImDrawIdx was built with.
    const GLenum index_type = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;

    for (int n = 0; n < draw_data->CmdListsCount; ++n) {
        const ImDrawList* list = draw_data->CmdLists[n];
        const GLsizeiptr vertex_bytes = GLsizeiptr(list->VtxBuffer.Size) * GLsizeiptr(sizeof(ImDrawVert));
        const GLsizeiptr index_bytes = GLsizeiptr(list->IdxBuffer.Size) * GLsizeiptr(sizeof(ImDrawIdx));
        // The buffers grow by reallocating with no data and never shrink; every list is then
        // written from offset 0, so the buffers hold one list at a time.
        if (bd->vertex_buffer_size < vertex_bytes) {
            bd->vertex_buffer_size = vertex_bytes;
            gl.BufferData(GL_ARRAY_BUFFER, vertex_bytes, nullptr, GL_STREAM_DRAW);
        }
        if (bd->index_buffer_size < index_bytes) {
            bd->index_buffer_size = index_bytes;
            gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, index_bytes, nullptr, GL_STREAM_DRAW);
        }
        gl.BufferSubData(GL_ARRAY_BUFFER, 0, vertex_bytes, list->VtxBuffer.Data);
        gl.BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, index_bytes, list->IdxBuffer.Data);
        for (int c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd* cmd = &list->CmdBuffer[c];
            // A callback command draws nothing itself and moves on to the next command.
            if (cmd->UserCallback) {
                if (cmd->UserCallback == ImDrawCallback_ResetRenderState)
                    setup_state(bd, draw_data, fb_width, fb_height, vao);
                else
                    cmd->UserCallback(list, cmd);
                continue;
            }
            // The clip rectangle moved into framebuffer pixels; empty or inverted ones are
            // skipped.
            const ImVec2 lo((cmd->ClipRect.x - clip_off.x) * clip_scale.x, (cmd->ClipRect.y - clip_off.y) * clip_scale.y);
            const ImVec2 hi((cmd->ClipRect.z - clip_off.x) * clip_scale.x, (cmd->ClipRect.w - clip_off.y) * clip_scale.y);
            if (hi.x <= lo.x || hi.y <= lo.y) continue;
            // GL's scissor origin is the bottom-left: with fb_height 600 and a clip from y 100 to
            // 200 at scale 1, the scissor starts at y 400 with height 100.
            gl.Scissor(int(lo.x), int(float(fb_height) - hi.y), int(hi.x - lo.x), int(hi.y - lo.y));
            gl.BindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(cmd->GetTexID())));
            // IdxOffset counts indices, so it is turned into a byte offset into the bound element
            // buffer.
            gl.DrawElementsBaseVertex(GL_TRIANGLES, GLsizei(cmd->ElemCount), index_type,
                                      reinterpret_cast<void*>(intptr_t(cmd->IdxOffset * sizeof(ImDrawIdx))),
                                      GLint(cmd->VtxOffset));
        }
    }
    // The VAO lives only for this call; the scissor test, program and VAO binding are reset
    // afterwards.
    gl.DeleteVertexArrays(1, &vao);
    gl.Disable(GL_SCISSOR_TEST);
    gl.UseProgram(0);
    gl.BindVertexArray(0);
}
