/*
 * Gives engine tests an object that counts its calls and a fixture that puts its own buffers
 * behind std::cout and std::cerr while a test runs. A test sends lines with run() and then takes
 * what was printed; taking also empties the buffer, so each take holds only what came since the
 * last one.
 */
#pragma once

#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <string>

#include "script/engine.h"
#include "script/object_manager.h"

// A script object that records how often it was told of changes and applied.
class recording_object : public terrainscript::script_object
{
  public:
    recording_object()
    {
        create_int_property("count", 7);
        create_float_property("width", 4.0f);
        create_string_property("label", "none");
        create_bool_property("flag", false);
    }
    void properties_changed() override { ++changes; }
    void apply() override { ++applies; }

    int changes = 0;
    int applies = 0;
};

// Captures what the engine writes to standard output and standard error, and
// registers fresh objects under "alpha" and "beta"; leaves the engine idle.
class engine_test : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // rdbuf returns the buffer it replaces. It must be kept and put back, since the streams
        // are global and out_ and err_ go with the fixture.
        out_saved_ = std::cout.rdbuf(out_.rdbuf());
        err_saved_ = std::cerr.rdbuf(err_.rdbuf());
        terrainscript::objectmgr()->objects["alpha"] = &alpha;
        terrainscript::objectmgr()->objects["beta"] = &beta;
    }

    void TearDown() override
    {
        auto &e = *terrainscript::scriptengine();
        // Releasing comes first, while the object is still registered and output is still
        // captured: its lock is given back before alpha and beta are destroyed.
        if (e.object)
            e.releaseobject();
        // The engine is shared between tests. A name left by a failed use, an open properties
        // block or captured input would change how the next test's first line is read.
        e.object_name.clear();
        e.properties_mode = false;
        e.capture_input = false;
        terrainscript::objectmgr()->objects.erase("alpha");
        terrainscript::objectmgr()->objects.erase("beta");
        std::cout.rdbuf(out_saved_);
        std::cerr.rdbuf(err_saved_);
    }

    int run(const std::string &line) { return terrainscript::scriptengine()->execute(line); }

    std::string take_out()
    {
        std::string s = out_.str();
        out_.str("");
        return s;
    }
    std::string take_err()
    {
        std::string s = err_.str();
        err_.str("");
        return s;
    }

    recording_object alpha;
    recording_object beta;

  private:
    std::ostringstream out_;
    std::ostringstream err_;
    std::streambuf *out_saved_ = nullptr;
    std::streambuf *err_saved_ = nullptr;
};
