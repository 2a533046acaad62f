// The compiled part of the vellacor package; vellacor/__init__.py builds the
// Terrain class of the documentation on it.
#include <memory>
#include <optional>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/conversions.h"
#include "platform/worker_pool.h"
#include "script/engine.h"
#include "script/literal.h"
#include "session.h"

namespace py = pybind11;

namespace
{

// A session that close() ends while no call runs; a call afterwards is refused.
class workspace_handle
{
  public:
    workspace_handle(std::uint32_t width, std::uint32_t height, std::optional<std::uint32_t> seed)
    {
        py::gil_scoped_release unlocked;
        session_ = std::make_unique<vellacor_python::session>(v_gui::terrain_size{width, height}, seed);
    }

    void close()
    {
        py::gil_scoped_release unlocked;
        std::lock_guard guard(terrainscript::scriptengine()->lock);
        session_.reset();
    }

    // Runs `call` on the session without the GIL.
    template <class Call> auto with_session(Call call)
    {
        py::gil_scoped_release unlocked;
        std::lock_guard guard(terrainscript::scriptengine()->lock);
        if (!session_)
            throw std::logic_error("closed");
        return call(*session_);
    }

  private:
    std::unique_ptr<vellacor_python::session> session_;
};

// Text as Python shows it: what the engine printed, or a message naming a
// file, need not be UTF-8.
py::str decoded(const std::string &text)
{
    return py::bytes(text).attr("decode")("utf-8", "replace");
}

py::list decoded(const std::vector<std::string> &texts)
{
    py::list list;
    for (const std::string &text : texts)
        list.append(decoded(text));
    return list;
}

py::tuple result_tuple(const vellacor_python::call_result &r)
{
    return py::make_tuple(decoded(r.output), decoded(r.failures), decoded(r.warnings), r.failed, r.interrupted,
                          decoded(r.cancelled_run));
}

} // namespace

PYBIND11_MODULE(_core, m)
{
    m.doc() = "The engine behind vellacor.Terrain.";
    m.attr("smallest_side") = v_gui::terrain_size::smallest_side;
    m.attr("largest_side") = v_gui::terrain_size::largest_side;
    m.def("set_threads", &platform::set_worker_threads);
    // A float value as an assignment writes it, read back as the engine reads one.
    m.def("float_literal", [](double value) { return terrainscript::literal(platform::narrow_to_float(value)); });

    py::class_<workspace_handle>(m, "Workspace")
        .def(py::init<std::uint32_t, std::uint32_t, std::optional<std::uint32_t>>())
        .def("close", &workspace_handle::close)
        // (output, failures, warnings, failed, interrupted, cancelled_run)
        .def("execute",
             [](workspace_handle &w, const std::vector<std::string> &lines, bool catch_sigint) {
                 const auto result = w.with_session([&](auto &s) { return s.execute(lines, catch_sigint); });
                 return result_tuple(result);
             })
        .def("property_type",
             [](workspace_handle &w, const std::string &object, const std::string &property) {
                 return w.with_session([&](auto &s) { return s.property_type(object, property); });
             })
        // float32 (height, width) over the terrain's own heights.
        .def("heights",
             [](workspace_handle &w) {
                 auto view = w.with_session([](auto &s) { return s.heights(); });
                 auto kept = std::make_unique<std::shared_ptr<float>>(std::move(view.heights));
                 float *heights = kept->get();
                 py::capsule owner(kept.get(), [](void *p) { delete static_cast<std::shared_ptr<float> *>(p); });
                 kept.release();
                 const py::ssize_t width = view.width, height = view.height;
                 return py::array_t<float>(
                     {height, width}, {width * py::ssize_t(sizeof(float)), py::ssize_t(sizeof(float))}, heights, owner);
             })
        // uint8 (height, width, 3), the pixels of the PNG vellacor-cli writes.
        .def("shade",
             [](workspace_handle &w) {
                 auto image =
                     std::make_unique<platform::image_buffer>(w.with_session([](auto &s) { return s.shade(); }));
                 const py::ssize_t width = image->width(), height = image->height();
                 std::uint8_t *pixels = image->bits();
                 py::capsule owner(image.get(), [](void *p) { delete static_cast<platform::image_buffer *>(p); });
                 image.release();
                 return py::array_t<std::uint8_t>({height, width, py::ssize_t(3)},
                                                  {width * 3, py::ssize_t(3), py::ssize_t(1)}, pixels, owner);
             })
        // (error, lowest, highest); the error is empty when it was written.
        .def("export", [](workspace_handle &w, const std::string &path,
                          const std::vector<vellacor_python::session::keyword_value> &keywords) {
            const auto outcome = w.with_session([&](auto &s) { return s.export_heightmap(path, keywords); });
            return py::make_tuple(decoded(outcome.error), outcome.range.lowest, outcome.range.highest);
        });
}
