#include "toolbar/palette_content.h"

namespace v_toolbar
{

namespace
{

property_row point_of(std::string x, std::string y)
{
    return {property_row::point, std::move(x), std::move(y)};
}

property_row float_of(std::string property, std::int32_t min, std::int32_t max, float floatifier)
{
    return {property_row::float_value, std::move(property), {}, min, max, 1, floatifier};
}

property_row int_of(std::string property, std::int32_t min, std::int32_t max)
{
    return {property_row::int_value, std::move(property), {}, min, max, 1, 0.0f};
}

constexpr const char *own_icon = "./images/cf-peak-builder.png";
constexpr const char *shared_icon = "./images/cf-builder.png";

} // namespace

const std::vector<tool_row> &palette_content()
{
    static const std::vector<tool_row> content{
        {"collagen/faulting (peak)",
         "cf-peak-builder",
         own_icon,
         {point_of("start-x", "start-y"), float_of("peak-size", 500, 30000, 0.01f),
          float_of("ridge-width", 1, 3000, 0.01f), float_of("ridge-height", -100, 100, 0.01f),
          int_of("num-iterations", 1, 50000)}},
        {"collagen/faulting (global)",
         "cf-builder",
         shared_icon,
         {float_of("ridge-width", 1, 3000, 0.01f), float_of("ridge-height", -100, 100, 0.01f),
          int_of("num-iterations", 1, 50000)}},
        {"ridge erode",
         "ridge-erode",
         shared_icon,
         {point_of("end-x", "end-y"), point_of("start-x", "start-y"), float_of("erosion-length", 1, 3000, 0.01f),
          float_of("erosion-width", 1, 3000, 0.01f), float_of("erosion-depth", 1, 1000, 0.01f),
          float_of("erosion-percent", 1, 1000, 0.001f)}},
        {"ridge deposit",
         "ridge-deposit",
         shared_icon,
         {point_of("end-x", "end-y"), point_of("start-x", "start-y"), float_of("deposit-length", 1, 3000, 0.01f),
          float_of("deposit-width", 1, 3000, 0.01f), float_of("deposit-depth", 1, 1000, 0.01f),
          float_of("deposit-percent", 1, 1000, 0.001f)}},
        {"rain erode (global)",
         "rain-erode",
         shared_icon,
         {float_of("slough-width", 1, 3000, 0.01f), float_of("slough", 1, 100, 0.01f),
          int_of("num-iterations", 1, 50000)}},
        {"fractal landscape generation",
         "fractal-builder",
         shared_icon,
         {point_of("end-x", "end-y"), point_of("start-x", "start-y"), float_of("maximum-change", 1, 50000, 0.01f),
          float_of("rate-of-change", 1, 100, 0.01f)}},
        {"fractal ridge deposit",
         "fractal-deposit",
         shared_icon,
         {point_of("end-x", "end-y"), point_of("start-x", "start-y"), float_of("maximum-change", 1, 50000, 0.01f),
          float_of("rate-of-change", 1, 100, 0.01f), float_of("deposit-length", 1, 3000, 0.01f),
          float_of("deposit-width", 1, 3000, 0.01f), float_of("deposit-depth", 1, 100, 0.01f),
          float_of("deposit-percent", 1, 1000, 0.001f)}},
    };
    return content;
}

} // namespace v_toolbar
