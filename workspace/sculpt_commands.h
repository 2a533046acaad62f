#pragma once

#include "script/engine.h"
#include "terrain/sculpt/brush.h"
#include "terrain/tools/run_control.h"

namespace v_gui
{

inline constexpr const char *stroke_keyword = "stroke";

// stroke X,Y X,Y ...: dabs the brush along the polyline through the points,
// as one run of its own (one undo step named "stroke").
class stroke_op : public terrainscript::engine_functor_op
{
  public:
    stroke_op(terraintool::run_control &control, const terrainutil::brush &brush);

    void operator()(terrainscript::engine &e, std::string &args) override;

  private:
    terraintool::run_control &control_;
    const terrainutil::brush &brush_;
};

} // namespace v_gui
