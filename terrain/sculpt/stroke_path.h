#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace terrainutil
{

// The points of a stroke line, "X,Y X,Y ...", in sample units; nothing, with
// `error` saying why, when a point is not two numbers.
std::optional<std::vector<platform::point>> parse_stroke_points(const std::string &text, std::string &error);

// The same points as a stroke line's arguments, each float written so that it
// reads back exactly.
std::string stroke_points_text(const std::vector<platform::point> &points);

// The dab centres along the polyline: the first point, then one every `step`
// along the path, measured on across its corners.
std::vector<platform::point> dab_centres(const std::vector<platform::point> &path, double step);

// How many dabs dab_centres gives for this path and step.
double dab_count(const std::vector<platform::point> &path, double step);

// Drops the points that lie within `tolerance` of the straight line between
// the points kept around them, so a dragged stroke becomes a short line.
std::vector<platform::point> thinned_path(const std::vector<platform::point> &path, double tolerance);

} // namespace terrainutil
