#pragma once

#include <string>
#include <utility>
#include <vector>

#include "script/engine.h"

namespace terrainscript
{

class use_op : public engine_functor_op
{
  public:
    use_op();
    void operator()(engine &e, std::string &args) override;
};

class release_op : public engine_functor_op
{
  public:
    release_op();
    void operator()(engine &e, std::string &args) override;
};

class apply_op : public engine_functor_op
{
  public:
    apply_op();
    void operator()(engine &e, std::string &args) override;
};

class properties_op : public engine_functor_op
{
  public:
    void operator()(engine &e, std::string &args) override;
};

class set_properties_op : public engine_functor_op
{
  public:
    void operator()(engine &e, std::string &args) override;
};

class end_properties_op : public engine_functor_op
{
  public:
    void operator()(engine &e, std::string &args) override;
};

// The seven standard commands, in the order the engine enters them; they have
// static storage and outlive the engine.
std::vector<std::pair<std::string, engine_functor_op *>> make_standard_ops();

} // namespace terrainscript
