/*
 * Follows one pointer drag by collecting its points and applying brush dabs to a preview height
 * field as they arrive. The constructor copies the brush, prepares the masked case and passes the
 * start through extend. Each extend works out the dab centres of the path so far and applies those
 * past dabbed_, either straight to the preview or through the mask. line() then turns the same
 * points into command text.
 */
#include "view/widget/sculpt_stroke.h"

#include <algorithm>

#include "terrain/sculpt/stroke_path.h"

namespace v_gui
{

namespace
{

void copy_properties(terrainscript::script_object &from, terrainutil::brush &to)
{
    // A property that does not come back as done is skipped, so the brush keeps its own value.
    std::string mode;
    if (from.get_string_property("mode", &mode) == terrainscript::property_done)
        to.set_string_property("mode", mode);
    for (const char *name : {"radius", "strength", "spacing", "hardness"}) {
        float v;
        if (from.get_float_property(name, &v) == terrainscript::property_done)
            to.set_float_property(name, v);
    }
}

platform::rect united(const platform::rect &a, const platform::rect &b)
{
    // Without this, the corners of an empty rectangle would stretch the union.
    if (a.right < a.left)
        return b;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

} // namespace

sculpt_stroke::sculpt_stroke(terrainscript::script_object &brush, platform::point start,
                             terrainutil::heightfield &preview, const terrainutil::mask *mask)
    : preview_(preview), points_{start}
{
    copy_properties(brush, brush_);
    // Otherwise unmasked_ stays empty, which is how dab() knows to write straight into the
    // preview.
    if (mask && mask->active() && mask->refusal().empty()) {
        weights_ = mask->weights(preview_.data(), preview_.width(), preview_.height());
        before_.assign(preview_.data(), preview_.data() + weights_.size());
        unmasked_ = preview_;
    }
    usable_ = brush_.refusal(points_).empty();
    // Read before the first dab alters the preview; every dab of the stroke gets this same height.
    flatten_to_ = preview_.heightat(start.x, start.y);
    extend(start);
}

std::optional<platform::rect> sculpt_stroke::extend(platform::point p)
{
    // The start is already in the list, so the constructor's call adds no point but still dabs.
    if (points_.back() != p)
        points_.push_back(p);
    if (!usable_ || !brush_.refusal(points_).empty())
        return std::nullopt;
    // Counting with dabbed_ relies on a longer path's centres beginning with those already
    // applied.
    const std::vector<platform::point> centres = terrainutil::dab_centres(points_, brush_.step());
    if (dabbed_ >= centres.size())
        return std::nullopt;
    const terrainutil::dab_settings dab = brush_.dab(flatten_to_);
    platform::rect reach;
    for (; dabbed_ < centres.size(); ++dabbed_) {
        const platform::point c = centres[dabbed_];
        this->dab(c, dab);
        const terrainutil::sample_box box = terrainutil::dab_box(c.x, c.y, dab.radius);
        reach = united(reach, {float(box.left), float(box.top), float(box.right), float(box.bottom)});
    }
    changed_ = united(changed_, reach);
    return reach;
}

void sculpt_stroke::dab(platform::point c, const terrainutil::dab_settings &dab)
{
    if (!unmasked_) {
        terrainutil::apply_dab(preview_, c.x, c.y, dab);
        return;
    }
    terrainutil::apply_dab(*unmasked_, c.x, c.y, dab);
    const std::uint32_t width = preview_.width(), height = preview_.height();
    const terrainutil::sample_box box = terrainutil::dab_box(c.x, c.y, dab.radius);
    for (std::int32_t y = box.top; y <= box.bottom; ++y)
        for (std::int32_t x = box.left; x <= box.right; ++x) {
            // The masks wrap a box that crosses the edge, which needs power-of-two sides: with
            // width 256, x = -1 becomes 255.
            const std::size_t i =
                (std::uint32_t(x) & (width - 1)) + std::size_t(width) * (std::uint32_t(y) & (height - 1));
            // Blending from the heights before the stroke keeps overlapping dabs from applying the
            // weight twice.
            preview_.data()[i] = terrainutil::blended(before_[i], unmasked_->data()[i], weights_[i]);
        }
}

std::string sculpt_stroke::line() const
{
    if (!usable_)
        return {};
    return "stroke " + terrainutil::stroke_points_text(terrainutil::thinned_path(points_, 0.5 * brush_.step()));
}

} // namespace v_gui
