#pragma once
// OpenGL 3.3 core functions, loaded at run time through SDL so one binary serves any driver.
#include <string>

// The build names the header with the types of these functions: the desktop's GL core one,
// or the browser's GL ES 3.0 one.
#ifndef PW_GL_HEADER
#define PW_GL_HEADER <GL/glcorearb.h>
#endif
#include PW_GL_HEADER

namespace pw::gl {

#define PW_GL_FUNCTIONS(X)                                              \
    X(PFNGLCLEARPROC, Clear)                                            \
    X(PFNGLDEPTHRANGEPROC, DepthRange)                                  \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                  \
    X(PFNGLVIEWPORTPROC, Viewport)                                      \
    X(PFNGLENABLEPROC, Enable)                                          \
    X(PFNGLDISABLEPROC, Disable)                                        \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                    \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                    \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                    \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                    \
    X(PFNGLCULLFACEPROC, CullFace)                                      \
    X(PFNGLSCISSORPROC, Scissor)                                        \
    X(PFNGLGETSTRINGPROC, GetString)                                    \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                \
    X(PFNGLGETERRORPROC, GetError)                                      \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                  \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                  \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                \
    X(PFNGLFINISHPROC, Finish)                                          \
    X(PFNGLFLUSHPROC, Flush)                                            \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                  \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                            \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                            \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                          \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                            \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                          \
    X(PFNGLCREATESHADERPROC, CreateShader)                              \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                              \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                            \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                      \
    X(PFNGLDELETESHADERPROC, DeleteShader)                              \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                            \
    X(PFNGLATTACHSHADERPROC, AttachShader)                              \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                  \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                              \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                    \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                            \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                  \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                  \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                    \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                    \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                    \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                    \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                    \
    X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                      \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                      \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                        \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                        \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                  \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                  \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                  \
    X(PFNGLBUFFERDATAPROC, BufferData)                                  \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                            \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                            \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)        \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                              \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)

// Loaded when the driver gives them, else left null: program binaries (core from 4.1).
#define PW_GL_OPTIONAL_FUNCTIONS(X)                                     \
    X(PFNGLGETPROGRAMBINARYPROC, GetProgramBinary)                      \
    X(PFNGLPROGRAMBINARYPROC, ProgramBinary)                            \
    X(PFNGLPROGRAMPARAMETERIPROC, ProgramParameteri)

#define PW_GL_DECLARE(type, name) extern type name;
PW_GL_FUNCTIONS(PW_GL_DECLARE)
PW_GL_OPTIONAL_FUNCTIONS(PW_GL_DECLARE)
#undef PW_GL_DECLARE

// Loads every function above from the current context; false names the first one missing
// of those required.
bool load(std::string& error);
bool loaded();

// The current context version as major * 10 + minor (33 for 3.3), 0 when unknown.
int contextVersion();

// Texture swizzles (GL 3.3 has them; WebGL2 has not): a one-channel texture then reads as grey.
bool hasTextureSwizzle();

// Whether work handed over with a flush is shaded while this thread goes on calling (the
// desktop driver's own threads), so that a frame is best sent in two batches. In the browser
// the whole frame goes to the browser's GPU process, and the order that saves most pixels wins.
bool flushOverlapsCalls();

// A renderer name (GL_RENDERER) of Mesa's software renderers, which shade on the CPU.
bool isSoftwareRenderer(const std::string& name);

}  // namespace pw::gl
