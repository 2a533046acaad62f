#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/region.h"
#include "terrain/work_meter.h"

namespace terrainutil
{

// The terrain: a grid of float heights that wraps on both axes. Every access
// truncates the coordinates toward zero and masks them into the grid.
class heightfield
{
  public:
    // width and height must be powers of two; every sample starts at `initial`.
    heightfield(std::uint32_t width = 1024, std::uint32_t height = 1024, float initial = 100.0f);
    heightfield(const heightfield &other);
    heightfield(heightfield &&other) noexcept;
    // Both keep a shared storage where it is when the sizes match: see storage().
    heightfield &operator=(const heightfield &other);
    heightfield &operator=(heightfield &&other);

    float *data() { return data_; }
    const float *data() const { return data_; }
    // The heights, kept alive for a view over them (the Python module's
    // arrays). While one is held, every change of the heights, a replacing
    // assign too, happens in place as long as the sizes stay; one of another
    // size moves the terrain to new storage and leaves the old to the view.
    std::shared_ptr<float> storage() { return {storage_, data_}; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

    // Set whenever the heights changed since the view last shaded them.
    bool dirty = true;

    float heightat(float x, float y) const { return data_[index(x, y)]; }
    float &sample(float x, float y) { return data_[index(x, y)]; }
    std::size_t index(float x, float y) const;

    void smooth(float x1, float y1, float x2, float y2);
    void smoothregion(platform::region region);
    platform::point getlowestpoint(float x, float y) const;
    platform::point gethighestpoint(float x, float y) const;
    void raise(float x, float y, float amount, float radius);
    void lower(float x, float y, float amount, float radius);
    void merge(float x, float y, float amount, float radius);

    // The same, asking `meter` as they go; once it says stop they end where
    // they are, part done.
    void raise(float x, float y, float amount, float radius, work_meter &meter);
    void lower(float x, float y, float amount, float radius, work_meter &meter);
    void smoothregion(platform::region region, work_meter &meter);

    // Replaces the size and heights with another grid of the same invariants.
    void assign(std::uint32_t width, std::uint32_t height, std::vector<float> heights);

  private:
    std::uint32_t width_;
    std::uint32_t height_;
    std::shared_ptr<std::vector<float>> storage_;
    float *data_;

    // Takes `heights`, in place while the storage is shared and the sizes match.
    void replace(std::uint32_t width, std::uint32_t height, std::vector<float> &&heights);
};

} // namespace terrainutil

// The one terrain, published by the working set; null until then.
extern terrainutil::heightfield *_height_field_;
terrainutil::heightfield *hfMgr();
