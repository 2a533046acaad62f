/*
 * Handles a stroke as a polyline: its text form in both directions, the evenly spaced dabs along
 * it, and a version with fewer corners. Lengths and positions are worked out in double and
 * narrowed to float when a point is stored. The functions share no state; dab_count gets from the
 * total length what dab_centres reaches by walking, without building the list.
 */
#include "terrain/sculpt/stroke_path.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace terrainutil
{

namespace
{

double length_of(platform::point a, platform::point b)
{
    const double dx = double(b.x) - double(a.x), dy = double(b.y) - double(a.y);
    return std::sqrt(dx * dx + dy * dy);
}

bool parse_float(const std::string &text, float &out)
{
    // strtod consumes nothing of an empty text, which would pass the end check below, and "5,"
    // would then read as the point 5,0.
    if (text.empty())
        return false;
    char *end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text has to be consumed: for "1.5x" strtod stops at the x, and the word is
    // refused.
    if (end != text.c_str() + text.size())
        return false;
    out = static_cast<float>(v);
    return true;
}

std::string float_text(float v)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, v);
    return std::string(text, written.ptr);
}

// Distance from p to the segment a-b.
double segment_distance(platform::point p, platform::point a, platform::point b)
{
    const double ax = a.x, ay = a.y, dx = double(b.x) - ax, dy = double(b.y) - ay;
    const double len2 = dx * dx + dy * dy;
    // t is the nearest place on the line, 0 at a and 1 at b. It is then clamped, so a point beyond
    // an end is measured to that end; when a and b coincide, t is 0 and the distance is to a.
    double t = len2 > 0.0 ? ((double(p.x) - ax) * dx + (double(p.y) - ay) * dy) / len2 : 0.0;
    t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
    const double ex = ax + t * dx - double(p.x), ey = ay + t * dy - double(p.y);
    return std::sqrt(ex * ex + ey * ey);
}

} // namespace

std::optional<std::vector<platform::point>> parse_stroke_points(const std::string &text, std::string &error)
{
    std::istringstream in(text);
    std::vector<platform::point> points;
    for (std::string word; in >> word;) {
        const std::size_t comma = word.find(',');
        platform::point p;
        if (comma == std::string::npos || !parse_float(word.substr(0, comma), p.x) ||
            !parse_float(word.substr(comma + 1), p.y)) {
            error = "\"" + word + "\" is not a point X,Y";
            return std::nullopt;
        }
        points.push_back(p);
    }
    if (points.empty()) {
        error = "no points; write stroke X,Y X,Y ...";
        return std::nullopt;
    }
    return points;
}

std::string stroke_points_text(const std::vector<platform::point> &points)
{
    std::string text;
    for (const platform::point &p : points) {
        if (!text.empty())
            text += ' ';
        text.append(float_text(p.x)).append(1, ',').append(float_text(p.y));
    }
    return text;
}

double dab_count(const std::vector<platform::point> &path, double step)
{
    double length = 0.0;
    for (std::size_t i = 1; i < path.size(); ++i)
        length += length_of(path[i - 1], path[i]);
    // The added 1 is the dab on the first point: length 10 with step 3 gives 1 + 3 = 4 dabs, at 0,
    // 3, 6 and 9.
    return path.empty() ? 0.0 : 1.0 + std::floor(length / step);
}

std::vector<platform::point> dab_centres(const std::vector<platform::point> &path, double step)
{
    std::vector<platform::point> centres;
    if (path.empty())
        return centres;
    centres.push_back(path.front());
    double next = step; // from the start of the segment to the next dab
    for (std::size_t i = 1; i < path.size(); ++i) {
        const platform::point a = path[i - 1], b = path[i];
        const double len = length_of(a, b);
        // The step must be above 0, since only its growth ends this loop. That also keeps a
        // segment of no length out of the division by len.
        for (; next <= len; next += step) {
            const double t = next / len;
            centres.push_back({static_cast<float>(double(a.x) + (double(b.x) - double(a.x)) * t),
                               static_cast<float>(double(a.y) + (double(b.y) - double(a.y)) * t)});
        }
        // The remainder carries over the corner: with step 3 and a segment of length 4, next goes
        // from 3 to 6 and then to 2, and 1 + 2 is again 3 along the path.
        next -= len;
    }
    return centres;
}

std::vector<platform::point> thinned_path(const std::vector<platform::point> &path, double tolerance)
{
    if (path.size() < 3)
        return path;
    std::vector<platform::point> kept{path.front()};
    std::size_t anchor = 0;
    for (std::size_t i = 2; i < path.size(); ++i) {
        // Extending the current line to path[i] must keep every skipped point close to it.
        bool close = true;
        for (std::size_t j = anchor + 1; j < i && close; ++j)
            close = segment_distance(path[j], path[anchor], path[i]) <= tolerance;
        if (!close) {
            // The line to path[i - 1] was the last that fitted, so that point becomes a corner and
            // the next anchor.
            kept.push_back(path[i - 1]);
            anchor = i - 1;
        }
    }
    // The loop keeps at most the last point but one, so the end is added here exactly once.
    kept.push_back(path.back());
    return kept;
}

} // namespace terrainutil
