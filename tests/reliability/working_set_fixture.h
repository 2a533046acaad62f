#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "platform/clock_seed.h"
#include "reference/random_terrain.h"
#include "script/engine.h"
#include "support/tool_fixture.h"
#include "view/point_capture_target.h"
#include "workspace/working_set.h"

// The editor's working set on a small bumpy terrain, a recording status
// window and the engine's output kept off the terminal; the engine is left
// with nothing selected and in normal mode.
class working_set_test : public ::testing::Test
{
  protected:
    working_set_test()
    {
        terrainutil::heightfield bumpy = reference::random_terrain(64, 64, 11);
        set.hf->assign(bumpy.width(), bumpy.height(), {bumpy.data(), bumpy.data() + 64 * 64});
        platform::fix_clock_seed(5);
        saved_out_ = std::cout.rdbuf(out_.rdbuf());
        saved_err_ = std::cerr.rdbuf(err_.rdbuf());
    }
    ~working_set_test() override
    {
        terrainscript::engine &e = *terrainscript::scriptengine();
        if (e.object)
            e.releaseobject();
        e.properties_mode = false;
        std::cout.rdbuf(saved_out_);
        std::cerr.rdbuf(saved_err_);
    }

    // Executes one line as the console sends it; returns what it printed.
    std::string run(const std::string &line)
    {
        terrainscript::engine &e = *terrainscript::scriptengine();
        e.execute(line + "\n");
        return e.output;
    }

    v_gui::headless_view view;
    v_gui::working_set set{view};
    status_recorder sink;

  private:
    std::ostringstream out_, err_;
    std::streambuf *saved_out_ = nullptr;
    std::streambuf *saved_err_ = nullptr;
};
