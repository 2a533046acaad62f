#pragma once

#include <functional>
#include <mutex>
#include <queue>
#include <string>

#include "script/engine.h"
#include "view/point_capture_target.h"

namespace v_gui
{

// getmousepoint "x-variable", "y-variable": arms the view and takes the next
// line the engine receives (a click typed in by the editor window, or typed
// coordinates) as x,y, which it writes into the two float properties of the
// current object through a properties block.
class getmousepoint_op : public terrainscript::engine_functor_op
{
  public:
    // The operands as written, quotation marks included: the properties block
    // expects quoted names.
    struct var_pair {
        std::string x_var;
        std::string y_var;
    };

    explicit getmousepoint_op(point_capture_target *view);

    void inputReceived(terrainscript::engine &e, std::string &line) override;
    void operator()(terrainscript::engine &e, std::string &args) override;

    // Ends the oldest request without a point, as if none came: the engine
    // takes lines as commands again and both properties keep their values.
    void cancelRequest(terrainscript::engine &e);

    // Told on the engine's thread whenever a request starts or stops waiting
    // for its point. Set before any line runs.
    std::function<void(bool waiting)> waiting_changed;

  private:
    point_capture_target *view;
    std::mutex pending_mutex_;
    std::queue<var_pair> pending;
};

// Under the engine's lock: ends the point request the engine waits for, if
// any, so that the next line runs as a command; true when one was waiting.
bool end_point_request(terrainscript::engine &e);

// refreshbmpview: redraws the whole terrain view.
class refreshbmpview_op : public terrainscript::engine_functor_op
{
  public:
    explicit refreshbmpview_op(point_capture_target *view);

    void operator()(terrainscript::engine &e, std::string &args) override;

  private:
    point_capture_target *view;
};

} // namespace v_gui
