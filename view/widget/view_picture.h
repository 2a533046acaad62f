#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <QImage>
#include <QPainter>

#include "platform/image_buffer.h"
#include "terrain/heightfield.h"
#include "view/lambert_shader.h"
#include "view/wrapped_rect.h"

namespace v_gui
{

// The shaded picture the terrain view draws. A terrain that fits the working
// set's picture is shaded into it whole on every change, as the view always
// did: so few samples cost less than a screen of tiles. A larger one is shaded
// only where it is drawn, in tiles of every step-th sample at the zoom shown,
// and the tiles last drawn are kept for panning back.
class view_picture
{
  public:
    view_picture(lambertShader &shader, platform::image_buffer &whole);

    // Shows `heights`, every sample anew. They must stay as they are, but for
    // the changes told through samplesChanged, until the next call.
    void show(terrainutil::heightfield &heights);
    // The same, posting no status.
    void showQuietly(terrainutil::heightfield &heights);
    // Only `samples` changed, possibly reaching past the edges; the pieces of
    // the picture shaded again, in samples.
    std::vector<sample_rect> samplesChanged(const sample_rect &samples);

    // The terrain's size in samples, with the column and row after the last.
    QSize size() const;
    // What lies under `damaged`, in pixels of a view `zoom` pixels a sample.
    // False when a tile could not be made for want of memory.
    bool draw(QPainter &p, const QRect &damaged, double zoom);
    // The samples under `source` (in samples), filling `target`.
    void drawMagnified(QPainter &p, const QRectF &target, const QRectF &source);

    // A tile's side in pixels.
    static constexpr std::uint32_t tile_side = 256;
    // The tiles kept: 64 MiB of them.
    static constexpr std::size_t kept_tiles = 256;

  private:
    struct tile_key {
        std::uint32_t step, column, row;
        friend auto operator<=>(const tile_key &, const tile_key &) = default;
    };
    struct tile {
        explicit tile(std::uint32_t columns, std::uint32_t rows);
        platform::image_buffer pixels;
        QImage image; // shares the pixels
        std::uint64_t drawn = 0;
    };

    bool fitsWhole() const;
    std::uint32_t stepFor(double zoom) const;
    std::vector<tile *> shaded(const std::vector<tile_key> &keys);
    void shadeInto(tile &t, const tile_key &key, const sample_rect &pixels);
    void keepNewest();

    lambertShader &shader_;
    platform::image_buffer &whole_;
    QImage whole_image_; // shares the working set's bits
    terrainutil::heightfield *heights_ = nullptr;
    std::map<tile_key, std::unique_ptr<tile>> tiles_;
    std::uint64_t draws_ = 0;
};

} // namespace v_gui
