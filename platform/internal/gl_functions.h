// The OpenGL entry points of the layer's one context, loaded through SDL so that no
// particular GL library binding is assumed. Only the gl_* files of platform/internal/
// include this: they make every OpenGL call of the layer.
#pragma once

// The Win32 type header first: it defines APIENTRY the way SDL's GL header accepts.
#include "platform/win32_types.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include "platform/internal/gl_context.h"

namespace platform::gl {

// Each row gives a return type, an entry point's name without its gl prefix, and the parameter
// list in its own parentheses. Whatever macro is passed as X is applied once per row. The
// parentheses keep the commas of the list inside one macro argument: the Scissor row has four
// parameters, yet X still gets three arguments. The signature must match OpenGL's exactly, as
// calls go through a pointer of this type and the compiler has nothing to check it against. Every
// row but the last ends in a backslash, so a // comment inside the list would swallow the rows
// after it.
#define PLATFORM_GL_FUNCTIONS(X)                                                                                   \
  X(const GLubyte*, GetString, (GLenum name))                                                                      \
  X(void, GetIntegerv, (GLenum name, GLint * value))                                                               \
  X(void, GetFloatv, (GLenum name, GLfloat * value))                                                               \
  X(GLenum, GetError, (void))                                                                                      \
  X(void, Enable, (GLenum cap))                                                                                    \
  X(void, Disable, (GLenum cap))                                                                                   \
  X(void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h))                                                      \
  X(void, DepthRange, (GLdouble n, GLdouble f))                                                                    \
  X(void, Scissor, (GLint x, GLint y, GLsizei w, GLsizei h))                                                       \
  X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a))                                                \
  X(void, ClearDepth, (GLdouble d))                                                                                \
  X(void, ClearStencil, (GLint s))                                                                                 \
  X(void, Clear, (GLbitfield mask))                                                                                \
  X(void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a))                                         \
  X(void, DepthMask, (GLboolean flag))                                                                             \
  X(void, StencilMask, (GLuint mask))                                                                              \
  X(void, DepthFunc, (GLenum func))                                                                                \
  X(void, AlphaFunc, (GLenum func, GLclampf ref))                                                                  \
  X(void, BlendFunc, (GLenum s, GLenum d))                                                                         \
  X(void, CullFace, (GLenum mode))                                                                                 \
  X(void, FrontFace, (GLenum mode))                                                                                \
  X(void, PolygonMode, (GLenum face, GLenum mode))                                                                 \
  X(void, ShadeModel, (GLenum mode))                                                                               \
  X(void, MatrixMode, (GLenum mode))                                                                               \
  X(void, LoadMatrixf, (const GLfloat* m))                                                                         \
  X(void, MultMatrixf, (const GLfloat* m))                                                                         \
  X(void, LoadIdentity, (void))                                                                                    \
  X(void, LightModelfv, (GLenum name, const GLfloat* v))                                                           \
  X(void, LightModeli, (GLenum name, GLint v))                                                                     \
  X(void, Materialfv, (GLenum face, GLenum name, const GLfloat* v))                                                \
  X(void, Materialf, (GLenum face, GLenum name, GLfloat v))                                                        \
  X(void, ColorMaterial, (GLenum face, GLenum mode))                                                               \
  X(void, Color4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a))                                                   \
  X(void, Normal3f, (GLfloat x, GLfloat y, GLfloat z))                                                             \
  X(void, EnableClientState, (GLenum array))                                                                       \
  X(void, DisableClientState, (GLenum array))                                                                      \
  X(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const void* p))                                 \
  X(void, NormalPointer, (GLenum type, GLsizei stride, const void* p))                                             \
  X(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const void* p))                                  \
  X(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* p))                               \
  X(void, ClientActiveTexture, (GLenum unit))                                                                      \
  X(void, ActiveTexture, (GLenum unit))                                                                            \
  X(void, TexEnvi, (GLenum target, GLenum name, GLint v))                                                          \
  X(void, TexEnvfv, (GLenum target, GLenum name, const GLfloat* v))                                                \
  X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices))                            \
  X(void, GenTextures, (GLsizei n, GLuint * ids))                                                                  \
  X(void, DeleteTextures, (GLsizei n, const GLuint* ids))                                                          \
  X(void, BindTexture, (GLenum target, GLuint id))                                                                 \
  X(void, TexImage2D,                                                                                              \
    (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format, GLenum type,   \
     const void* data))                                                                                            \
  X(void, TexSubImage2D,                                                                                           \
    (GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,               \
     const void* data))                                                                                            \
  X(void, TexParameteri, (GLenum target, GLenum name, GLint v))                                                    \
  X(void, TexParameterf, (GLenum target, GLenum name, GLfloat v))                                                  \
  X(void, PixelStorei, (GLenum name, GLint v))                                                                     \
  X(void, ReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* data))            \
  X(void, ReadBuffer, (GLenum mode))                                                                               \
  X(void, DrawBuffer, (GLenum mode))                                                                               \
  X(void, Finish, (void))                                                                                          \
  X(void, GenFramebuffers, (GLsizei n, GLuint * ids))                                                              \
  X(void, DeleteFramebuffers, (GLsizei n, const GLuint* ids))                                                      \
  X(void, BindFramebuffer, (GLenum target, GLuint id))                                                             \
  X(void, FramebufferTexture2D, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)) \
  X(void, FramebufferRenderbuffer, (GLenum target, GLenum attachment, GLenum rbtarget, GLuint rb))                 \
  X(GLenum, CheckFramebufferStatus, (GLenum target))                                                               \
  X(void, GenRenderbuffers, (GLsizei n, GLuint * ids))                                                             \
  X(void, DeleteRenderbuffers, (GLsizei n, const GLuint* ids))                                                     \
  X(void, BindRenderbuffer, (GLenum target, GLuint id))                                                            \
  X(void, RenderbufferStorage, (GLenum target, GLenum format, GLsizei w, GLsizei h))                               \
  X(void, BlitFramebuffer,                                                                                         \
    (GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1, GLbitfield mask,      \
     GLenum filter))

// Holds one pointer per row of the list, so callers write f.Clear(mask) on the reference they get
// from F(). A pointer is null until it has been loaded, and a call through it before then is
// undefined, which is why the surface code checks Ready() or activates a context first. The
// BindFramebuffer member goes straight to OpenGL, unlike the free function of the same name below.
// Code that uses the member to bind the read and draw targets separately, as the blits do, has to
// call InvalidateFramebufferCache() afterwards, or a later bind could be skipped wrongly.
struct Functions {
// Turns a row into a member: X(void, Clear, (GLbitfield mask)) becomes void(GLAPIENTRY*
// Clear)(GLbitfield mask) = nullptr; with the row's own parentheses serving as the parameter list.
// GLAPIENTRY has to stay inside the declarator, because it sets the calling convention. On 32-bit
// Windows that is stdcall, where the callee removes the arguments, and a pointer declared without
// it would not match the function it points to. The semicolon belongs to the macro since the list
// puts no separator between its rows.
#define PLATFORM_GL_DECLARE(ret, name, args) ret(GLAPIENTRY* name) args = nullptr;
  // The macro is passed by name, without arguments, so it is expanded only when the list applies
  // it to each row. The members therefore follow the order of the list, and a new row adds its
  // pointer here with no change to the struct. A row that appears twice would declare the same
  // member twice and fail to compile, so overloads of one name cannot be listed.
  PLATFORM_GL_FUNCTIONS(PLATFORM_GL_DECLARE)
#undef PLATFORM_GL_DECLARE
};

// The entry points; valid once Ready() is true.
const Functions& F();

// Binds framebuffer id for drawing and reading, skipping the call when it is bound.
void BindFramebuffer(GLuint id);
// Zero is a real answer here: it names the window's own framebuffer, which BindAsTarget() binds
// for a target that is drawn in the window. Surface::ReleaseGl() compares this id with its own and
// binds 0 before deleting a framebuffer that is still bound. OpenGL falls back to 0 by itself on
// such a delete and may hand the same name out again, so a remembered id, say 5, would make the
// bind of a new framebuffer 5 look done already. One id cannot describe separate read and draw
// bindings, so don't rely on it between a split bind and the cache's invalidation.
GLuint BoundFramebuffer();
// Forget cached bindings (after another piece of code may have touched them).
void InvalidateFramebufferCache();

}  // namespace platform::gl
