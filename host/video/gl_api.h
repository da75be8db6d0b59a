// The OpenGL entry points the presenter uses, resolved at run time through
// the window system's lookup (SDL), so the program links no GL library and a
// machine without desktop GL still starts on the SDL renderer.
#pragma once
#include <GL/glcorearb.h>

// OpenGL 3.3 core entry points every GL path needs.
#define GL_API_REQUIRED(X)                                              \
    X(PFNGLGETSTRINGPROC, GetString)                                    \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                \
    X(PFNGLGETBOOLEANVPROC, GetBooleanv)                                \
    X(PFNGLGETERRORPROC, GetError)                                      \
    X(PFNGLISENABLEDPROC, IsEnabled)                                    \
    X(PFNGLENABLEPROC, Enable)                                          \
    X(PFNGLDISABLEPROC, Disable)                                        \
    X(PFNGLVIEWPORTPROC, Viewport)                                      \
    X(PFNGLSCISSORPROC, Scissor)                                        \
    X(PFNGLCOLORMASKPROC, ColorMask)                                    \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                    \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                    \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                            \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                  \
    X(PFNGLCLEARPROC, Clear)                                            \
    X(PFNGLFINISHPROC, Finish)                                          \
    X(PFNGLFLUSHPROC, Flush)                                            \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                  \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                  \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                          \
    X(PFNGLISTEXTUREPROC, IsTexture)                                    \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                            \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                  \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                            \
    X(PFNGLTEXIMAGE3DPROC, TexImage3D)                                  \
    X(PFNGLTEXSUBIMAGE3DPROC, TexSubImage3D)                            \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                            \
    X(PFNGLTEXPARAMETERFVPROC, TexParameterfv)                          \
    X(PFNGLGETTEXIMAGEPROC, GetTexImage)                                \
    X(PFNGLGETTEXLEVELPARAMETERIVPROC, GetTexLevelParameteriv)          \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                          \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                        \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                  \
    X(PFNGLISFRAMEBUFFERPROC, IsFramebuffer)                            \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                        \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)              \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)          \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                        \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                  \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                            \
    X(PFNGLISBUFFERPROC, IsBuffer)                                      \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                  \
    X(PFNGLBUFFERDATAPROC, BufferData)                                  \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                            \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                        \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                  \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                        \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)        \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)      \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                  \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                              \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)          \
    X(PFNGLCREATESHADERPROC, CreateShader)                              \
    X(PFNGLDELETESHADERPROC, DeleteShader)                              \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                              \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                            \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                      \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                            \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                            \
    X(PFNGLISPROGRAMPROC, IsProgram)                                    \
    X(PFNGLATTACHSHADERPROC, AttachShader)                              \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                  \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                              \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                    \
    X(PFNGLGETACTIVEUNIFORMPROC, GetActiveUniform)                      \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                  \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                  \
    X(PFNGLGETATTRIBLOCATIONPROC, GetAttribLocation)                    \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                    \
    X(PFNGLUNIFORM2IPROC, Uniform2i)                                    \
    X(PFNGLUNIFORM1UIPROC, Uniform1ui)                                  \
    X(PFNGLUNIFORM2UIPROC, Uniform2ui)                                  \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                    \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                    \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                    \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                    \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                      \
    X(PFNGLGENQUERIESPROC, GenQueries)                                  \
    X(PFNGLDELETEQUERIESPROC, DeleteQueries)                            \
    X(PFNGLGETQUERYOBJECTIVPROC, GetQueryObjectiv)

// Looked up by name and used only when the driver offers them.
#define GL_API_OPTIONAL(X)                                              \
    X(PFNGLQUERYCOUNTERPROC, QueryCounter)                              \
    X(PFNGLGETQUERYOBJECTUI64VPROC, GetQueryObjectui64v)

// One function pointer per entry point, generated from both lists by the same X-macro. A name
// added to GL_API_REQUIRED or GL_API_OPTIONAL therefore gets a member here and a lookup in
// gl_api_load with no other edit. Optional members can still be null after a successful load, so
// callers must test them before calling.
struct gl_api {
// Each list entry becomes a member typed by its pointer typedef and named without the gl prefix;
// gl_api_load puts the prefix back when it looks the name up, so the member name and the GL name
// must match apart from it.
#define GL_API_MEMBER(type, name) type name;
    // Members follow the list order, required before optional; the zero-initialised gl_api{} used
    // by gl_api_unload and gl_api_load sets every one of them to null.
    GL_API_REQUIRED(GL_API_MEMBER)
    GL_API_OPTIONAL(GL_API_MEMBER)
#undef GL_API_MEMBER
};

// The resolved entry points of the current context; calls read gl.Name(...).
extern gl_api gl;

using gl_lookup_fn = void* (*)(const char* name);

// Resolves every entry point through lookup for the current context. False
// when a required one is missing; `missing` (optional) then names it and no
// entry point is left set.
bool gl_api_load(gl_lookup_fn lookup, const char** missing);
// Forgets the entry points (the context is gone).
void gl_api_unload();
// True only between a successful gl_api_load and the next gl_api_unload or failed load, since a
// failed load calls gl_api_unload; gl_api_version returns 0 while this is false.
bool gl_api_loaded();
// Version of the current context as major * 10 + minor (33, 40, 45, ...);
// 0 before a load.
int gl_api_version();
