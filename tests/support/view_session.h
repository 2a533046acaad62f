/*
 * Gives each test its own working set on a view that counts refreshes, and runs script lines
 * through the shared engine. Both standard streams are diverted into buffers, which tests read and
 * empty through take_out and take_err.
 */
#pragma once

#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <string>

#include "script/engine.h"
#include "script/object_manager.h"
#include "view/point_capture_target.h"
#include "workspace/working_set.h"

// A headless view that also counts its refreshes.
class counting_view : public v_gui::headless_view
{
  public:
    void refresh_view() override { ++refreshes; }
    int refreshes = 0;
};

// A fresh working set on a headless view, with the engine's standard output
// and standard error captured; leaves the engine idle.
class view_session : public ::testing::Test
{
  protected:
    view_session()
    {
        out_saved_ = std::cout.rdbuf(out_.rdbuf());
        err_saved_ = std::cerr.rdbuf(err_.rdbuf());
    }

    ~view_session() override
    {
        // The engine outlives the fixture, so an object or input mode left set here would carry
        // over into the next test.
        auto &e = engine();
        if (e.object)
            e.releaseobject();
        e.object_name.clear();
        e.properties_mode = false;
        e.capture_input = false;
        // The streams must get their own buffers back before the members go, or they would write
        // into destroyed ones.
        std::cout.rdbuf(out_saved_);
        std::cerr.rdbuf(err_saved_);
    }

    static terrainscript::engine &engine() { return *terrainscript::scriptengine(); }
    int run(const std::string &line) { return engine().execute(line); }

    float float_property(const std::string &object, const std::string &name)
    {
        float value = -1.0f;
        EXPECT_EQ(terrainscript::objectmgr()->get_float_property(object, name, &value), 0) << name;
        return value;
    }

    std::string take_out() { return take(out_); }
    std::string take_err() { return take(err_); }

  private:
    static std::string take(std::ostringstream &s)
    {
        std::string text = s.str();
        s.str("");
        return text;
    }

    std::ostringstream out_;
    std::ostringstream err_;
    std::streambuf *out_saved_ = nullptr;
    std::streambuf *err_saved_ = nullptr;

  protected:
    // Must stay declared before `set`, which is built on it: the view is then constructed first
    // and destroyed last.
    counting_view view;
    v_gui::working_set set{view};
};
