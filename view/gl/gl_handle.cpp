/*
 * Creates OpenGL objects wrapped in owning handles, and compiles and links shader programs.
 * Failures leave as gl_unavailable carrying the driver's log, and the handles and shader_object
 * release what was made by then. A context must be current for all of it.
 */
#include "view/gl/gl_handle.h"

#include <string>

namespace v_gui
{

namespace
{

// The id starts at 0, which a handle never deletes, so a call that generates nothing leaves an
// empty handle.
template <class Handle, class Generate> Handle generated(Generate generate)
{
    GLuint id = 0;
    generate(1, &id);
    return Handle(id);
}

// Deletes the shader when build_program ends, also by an exception; a shader still attached lives
// on until its program goes.
struct shader_object {
    GLuint id;
    ~shader_object() { glDeleteShader(id); }
};

std::string info_log(GLuint object, bool program)
{
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminator and is 0 without a log, so at least one byte is
    // kept.
    std::string log(std::size_t(std::max(length, 1)), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

void compile(GLuint shader, const char *source, const char *name)
{
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
        throw gl_unavailable(std::string("the ") + name + " shader does not compile: " + info_log(shader, false));
}

} // namespace

gl_texture new_texture()
{
    return generated<gl_texture>(glGenTextures);
}
gl_buffer new_buffer()
{
    return generated<gl_buffer>(glGenBuffers);
}
gl_vertex_array new_vertex_array()
{
    return generated<gl_vertex_array>(glGenVertexArrays);
}
gl_framebuffer new_framebuffer()
{
    return generated<gl_framebuffer>(glGenFramebuffers);
}
gl_renderbuffer new_renderbuffer()
{
    return generated<gl_renderbuffer>(glGenRenderbuffers);
}

gl_program build_program(const char *name, const char *vertex_source, const char *fragment_source)
{
    const shader_object vertex{glCreateShader(GL_VERTEX_SHADER)};
    const shader_object fragment{glCreateShader(GL_FRAGMENT_SHADER)};
    compile(vertex.id, vertex_source, name);
    compile(fragment.id, fragment_source, name);
    // Created only after both shaders compile; the handle deletes it if linking fails.
    gl_program program(glCreateProgram());
    glAttachShader(program.get(), vertex.id);
    glAttachShader(program.get(), fragment.id);
    glLinkProgram(program.get());
    GLint ok = GL_FALSE;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
    if (!ok)
        throw gl_unavailable(std::string("the ") + name + " shaders do not link: " + info_log(program.get(), true));
    return program;
}

void require_gl_33()
{
    const int version = epoxy_gl_version();
    // The version is ten times the major number plus the minor: 21 is reported as 2.1.
    if (version < 33)
        throw gl_unavailable("OpenGL 3.3 is needed, the driver offers " + std::to_string(version / 10) + "." +
                             std::to_string(version % 10));
}

} // namespace v_gui
