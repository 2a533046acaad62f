#pragma once

namespace v_gui::shaders
{

// A triangle that covers the whole viewport at the far plane; no vertex data.
extern const char *const full_screen_vertex;
// The map's colour and light per sample, as the 2D view shades it, dimmed
// where the sun is hidden.
extern const char *const sunlight_fragment;
// A sky from the haze at the horizon to the zenith, with the sun in it.
extern const char *const sky_fragment;
// The grid, raised by the heights; it takes its colour from the sunlight map.
extern const char *const terrain_vertex;
extern const char *const terrain_fragment;

} // namespace v_gui::shaders
