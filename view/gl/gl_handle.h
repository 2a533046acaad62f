#pragma once

#include <utility>

#include <epoxy/gl.h>

#include "view/gl/gl_unavailable.h"

namespace v_gui
{

// One OpenGL object, deleted with its context current when the handle goes.
template <class Deleter> class gl_handle
{
  public:
    gl_handle() = default;
    explicit gl_handle(GLuint id) : id_(id) {}
    gl_handle(gl_handle &&other) noexcept : id_(std::exchange(other.id_, 0)) {}
    gl_handle &operator=(gl_handle &&other) noexcept
    {
        std::swap(id_, other.id_);
        return *this;
    }
    gl_handle(const gl_handle &) = delete;
    gl_handle &operator=(const gl_handle &) = delete;
    ~gl_handle()
    {
        if (id_)
            Deleter{}(id_);
    }

    GLuint get() const { return id_; }

  private:
    GLuint id_ = 0;
};

struct texture_deleter {
    void operator()(GLuint id) const { glDeleteTextures(1, &id); }
};
struct buffer_deleter {
    void operator()(GLuint id) const { glDeleteBuffers(1, &id); }
};
struct vertex_array_deleter {
    void operator()(GLuint id) const { glDeleteVertexArrays(1, &id); }
};
struct framebuffer_deleter {
    void operator()(GLuint id) const { glDeleteFramebuffers(1, &id); }
};
struct renderbuffer_deleter {
    void operator()(GLuint id) const { glDeleteRenderbuffers(1, &id); }
};
struct program_deleter {
    void operator()(GLuint id) const { glDeleteProgram(id); }
};

using gl_texture = gl_handle<texture_deleter>;
using gl_buffer = gl_handle<buffer_deleter>;
using gl_vertex_array = gl_handle<vertex_array_deleter>;
using gl_framebuffer = gl_handle<framebuffer_deleter>;
using gl_renderbuffer = gl_handle<renderbuffer_deleter>;
using gl_program = gl_handle<program_deleter>;

gl_texture new_texture();
gl_buffer new_buffer();
gl_vertex_array new_vertex_array();
gl_framebuffer new_framebuffer();
gl_renderbuffer new_renderbuffer();

// Builds a program from GLSL sources; throws gl_unavailable with the
// compiler's log when it does not build.
gl_program build_program(const char *name, const char *vertex_source, const char *fragment_source);

// Throws gl_unavailable unless the current context offers OpenGL 3.3.
void require_gl_33();

} // namespace v_gui
