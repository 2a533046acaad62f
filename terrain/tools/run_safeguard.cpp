/*
 * Remembers the terrain before a run, so that the run can be judged and taken back afterwards. The
 * constructor settles on one of three means: the observer's copy, an own copy, or only a digest
 * when memory runs out. restore and before then follow that same choice.
 */
#include "terrain/tools/run_safeguard.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

namespace terraintool
{

namespace
{

std::size_t samples_of(const terrainutil::heightfield &hf)
{
    return std::size_t(hf.width()) * hf.height();
}

bool all_finite(const terrainutil::heightfield &hf)
{
    return std::all_of(hf.data(), hf.data() + samples_of(hf), [](float h) { return std::isfinite(h); });
}

// FNV-1a over the bits of every height and the sizes.
std::uint64_t digest_of(const terrainutil::heightfield &hf)
{
    std::uint64_t d = 14695981039346656037u;
    const auto mix = [&d](std::uint32_t v) {
        d ^= v;
        d *= 1099511628211u;
    };
    // The sizes go in too, so the same heights laid out as 2 by 8 and as 4 by 4 differ.
    mix(hf.width());
    mix(hf.height());
    std::for_each(hf.data(), hf.data() + samples_of(hf), [&](float h) { mix(std::bit_cast<std::uint32_t>(h)); });
    return d;
}

} // namespace

run_safeguard::run_safeguard(const terrainutil::heightfield &hf, run_observer *observer)
    : observer_(observer && observer->keeps_terrain() ? observer : nullptr), finite_before_(all_finite(hf)),
      width_(hf.width()), height_(hf.height())
{
    if (observer_)
        return;
    try {
        heights_.assign(hf.data(), hf.data() + samples_of(hf));
        kept_ = true;
    } catch (const std::bad_alloc &) {
        digest_ = digest_of(hf);
    }
}

bool run_safeguard::left_non_finite(const terrainutil::heightfield &hf) const
{
    // Terrain that already held a NaN or an infinity is not blamed on the run.
    return finite_before_ && !all_finite(hf);
}

bool run_safeguard::restore(terrainutil::heightfield &hf)
{
    if (observer_)
        return observer_->put_back(hf);
    if (kept_) {
        // Brings back the old sizes along with the heights. The copy is given away here, so
        // before() returns null from now on.
        hf.assign(width_, height_, std::move(heights_));
        kept_ = false;
        return true;
    }
    // Nothing can be put back from a digest; a match only shows that the run changed nothing.
    return digest_of(hf) == digest_;
}

const float *run_safeguard::before() const
{
    if (observer_)
        return observer_->kept_heights();
    return kept_ ? heights_.data() : nullptr;
}

} // namespace terraintool
