/*
 * Builds an OpenGL context on Mesa's surfaceless EGL platform, with no window or surface behind
 * it. The create function checks each requirement in turn, from the library and the platform to
 * the display, the API and the context, and the first that is lacking ends it with a reason in
 * `why`. What has been made so far sits in an `egl` state object, whose destructor cleans up on an
 * early return as well as at the end of a finished context's life. The context is bound to the
 * calling thread, so it should also be destroyed there.
 */
#include "view/gl/headless_context.h"

#include <dlfcn.h>

#include <epoxy/egl.h>

namespace v_gui
{

struct headless_context::egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;

    ~egl()
    {
        // The display is the process's one and stays initialised: terminating
        // it unloads the driver, whose allocations would then look lost.
        if (context != EGL_NO_CONTEXT) {
            // EGL only marks a context for deletion while it is current, so it is released from
            // the thread first.
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
        }
    }
};

namespace
{

// eglGetError tells of the thread's latest EGL call, so this must run right after the failure,
// before another EGL call.
std::string egl_error(const char *what)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", unsigned(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

// libepoxy ends the process when it cannot load the library, so look first.
bool egl_library_present(std::string &why)
{
    void *library = ::dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        const char *reason = ::dlerror();
        why = std::string("no EGL library: ") + (reason ? reason : "libEGL.so.1 not found");
        return false;
    }
    ::dlclose(library);
    return true;
}

} // namespace

headless_context::headless_context(std::unique_ptr<egl> state) : egl_(std::move(state)) {}

// Defaulted here and not in the header, because unique_ptr needs the complete `egl` type to delete
// it.
headless_context::~headless_context() = default;

std::unique_ptr<headless_context> headless_context::create(std::string &why)
{
    if (!egl_library_present(why))
        return nullptr;
    // Asking with EGL_NO_DISPLAY lists the client extensions, which can be read before a display
    // exists.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base") ||
        !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        why = "EGL offers no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return nullptr;
    }
    auto state = std::make_unique<egl>();
    state->display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (state->display == EGL_NO_DISPLAY) {
        why = egl_error("eglGetPlatformDisplay");
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(state->display, &major, &minor)) {
        why = egl_error("eglInitialize");
        return nullptr;
    }
    // The bound API is per thread and starts as OpenGL ES, so it has to be set before the context
    // is created.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        why = egl_error("eglBindAPI(OpenGL)");
        return nullptr;
    }
    if (!epoxy_has_egl_extension(state->display, "EGL_KHR_surfaceless_context")) {
        why = "EGL offers no surfaceless contexts (EGL_KHR_surfaceless_context)";
        return nullptr;
    }
    const EGLint config_wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // Finding no config is not yet a failure: a null one is passed on, and eglCreateContext
    // decides whether it will do.
    if (!eglChooseConfig(state->display, config_wanted, &config, 1, &configs) || configs == 0)
        config = nullptr;
    const EGLint context_wanted[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    state->context = eglCreateContext(state->display, config, EGL_NO_CONTEXT, context_wanted);
    if (state->context == EGL_NO_CONTEXT) {
        why = egl_error("creating an OpenGL 3.3 core context");
        return nullptr;
    }
    if (!eglMakeCurrent(state->display, EGL_NO_SURFACE, EGL_NO_SURFACE, state->context)) {
        why = egl_error("eglMakeCurrent");
        return nullptr;
    }
    return std::unique_ptr<headless_context>(new headless_context(std::move(state)));
}

} // namespace v_gui
