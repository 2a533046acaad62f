/*
 * Turns a height field into pixels and paints them, in one of two ways chosen by fitsWhole. Small
 * terrain, or none, uses the single whole_ image, which show shades at once and draw copies from.
 * Larger terrain is shaded in tiles when draw first needs them, at a sampling step taken from the
 * zoom, and the tiles stay in tiles_ for later drawings. samplesChanged shades again whatever an
 * edit touched in either form. heights_ is borrowed, so the field must outlive its use here.
 */
#include "view/widget/view_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/status_sink.h"
#include "platform/worker_pool.h"

namespace v_gui
{

namespace
{

QImage image_on(platform::image_buffer &pixels)
{
    // QImage wraps this memory without copying it, so later shading shows through the image, and
    // the buffer must outlive it.
    return QImage(pixels.bits(), pixels.width(), pixels.height(), qsizetype(pixels.bytes_per_row()),
                  QImage::Format_RGB32);
}

} // namespace

// Bounds are inclusive, so 256 columns run from 0 to 255. Both counts must be at least 1, since an
// unsigned 0 - 1 would wrap round. The image points into the pixels, which therefore have to be
// built first.
view_picture::tile::tile(std::uint32_t columns, std::uint32_t rows)
    : pixels({0, 0, float(columns - 1), float(rows - 1)}), image(image_on(pixels))
{
}

view_picture::view_picture(lambertShader &shader, platform::image_buffer &whole)
    : shader_(shader), whole_(whole), whole_image_(image_on(whole))
{
}

bool view_picture::fitsWhole() const
{
    // Strictly less, because the picture is one pixel larger each way than the samples: 1024
    // samples need a width of at least 1025.
    return !heights_ ||
           (heights_->width() < std::uint32_t(whole_.width()) && heights_->height() < std::uint32_t(whole_.height()));
}

QSize view_picture::size() const
{
    if (!heights_)
        return whole_image_.size();
    return QSize(int(heights_->width()) + 1, int(heights_->height()) + 1);
}

void view_picture::show(terrainutil::heightfield &heights)
{
    heights_ = &heights;
    // The tiles hold pixels of the earlier heights; they go even when the same field is shown
    // again after a change.
    tiles_.clear();
    if (fitsWhole()) {
        shader_.Shade(&whole_, &heights, whole_.bounds());
        return;
    }
    // The status window ends where a whole shading would leave it.
    platform::post_status_percent(1.0f);
    platform::post_status_title("Done.");
}

void view_picture::showQuietly(terrainutil::heightfield &heights)
{
    heights_ = &heights;
    tiles_.clear();
    if (fitsWhole())
        shader_.ShadeQuietly(&whole_, heights, whole_.bounds());
}

// Each pixel reads its sample and the ones right and below it, so the pixels
// up and left of the samples change too.
std::vector<sample_rect> view_picture::samplesChanged(const sample_rect &samples)
{
    if (!heights_ || samples.right < samples.left || samples.bottom < samples.top)
        return {};
    // Samples 10 to 20 touch pixels 9 to 20. A left of 0 becomes -1, which stands for the far edge
    // and is why the rectangle has to be wrapped into pieces.
    const std::vector<sample_rect> pieces = wrapped_pieces(
        {samples.left - 1, samples.top - 1, samples.right, samples.bottom}, heights_->width(), heights_->height());
    for (const sample_rect &piece : pieces) {
        if (fitsWhole()) {
            // With every repeat of the terrain a whole shading draws, which
            // ends before the picture's last column and row.
            const platform::rect shaded = whole_.bounds();
            // With 256 rows of samples and a bottom bound of 1024, a piece starting at row 9 is
            // shaded at 9, 265, 521 and 777.
            for (std::int64_t y = piece.top; y < std::int64_t(shaded.bottom); y += heights_->height())
                for (std::int64_t x = piece.left; x < std::int64_t(shaded.right); x += heights_->width())
                    shader_.Shade(&whole_, heights_,
                                  {float(x), float(y), float(x + piece.right - piece.left + 1),
                                   float(y + piece.bottom - piece.top + 1)});
            continue;
        }
        for (auto &[key, t] : tiles_) {
            // Below, the left and top round up and the right and bottom round down: at step 4 in a
            // tile starting at 0, samples 9 to 20 give pixels 3 to 5, which show samples 12, 16
            // and 20. A piece that ends before the tile gets -1 explicitly, as integer division
            // would turn -1 / 4 into 0 and select the first pixel.
            const std::int64_t step = key.step, span = std::int64_t(tile_side) * step;
            const std::int64_t x = key.column * span, y = key.row * span;
            // The tile's pixels whose samples lie in the piece.
            const sample_rect pixels{
                std::max<std::int64_t>(0, (piece.left - x + step - 1) / step),
                std::max<std::int64_t>(0, (piece.top - y + step - 1) / step),
                std::min<std::int64_t>(t->pixels.width() - 1, (piece.right - x) < 0 ? -1 : (piece.right - x) / step),
                std::min<std::int64_t>(t->pixels.height() - 1,
                                       (piece.bottom - y) < 0 ? -1 : (piece.bottom - y) / step)};
            // Fails where the piece misses the tile or falls between two of its sampled positions.
            if (pixels.left <= pixels.right && pixels.top <= pixels.bottom)
                shadeInto(*t, key, pixels);
        }
    }
    return pieces;
}

// Every step-th sample for a view of `zoom`: about one pixel a sample or more,
// so that no more is shaded than is seen.
std::uint32_t view_picture::stepFor(double zoom) const
{
    // heights_ must be set; draw gets here only once fitsWhole has said no, which implies it.
    const std::uint32_t most = std::min(heights_->width(), heights_->height());
    std::uint32_t step = 1;
    // Doubles while the next step still gives at most 1.125 screen pixels a sample. At zoom 0.25
    // the tests are 0.5, 1.0 and 2.0, so the step ends at 4; at zoom 1 it stays 1.
    while (step < most && 2.0 * step * zoom <= 1.0 + 1.0 / 8)
        step *= 2;
    return step;
}

void view_picture::shadeInto(tile &t, const tile_key &key, const sample_rect &pixels)
{
    const std::int64_t span = std::int64_t(tile_side) * key.step;
    const std::int64_t x = key.column * span + pixels.left * key.step, y = key.row * span + pixels.top * key.step;
    // The changed part is shaded into a buffer of its own and copied in, which leaves the tile's
    // other pixels as they were.
    platform::image_buffer part({0, 0, float(pixels.right - pixels.left), float(pixels.bottom - pixels.top)});
    shader_.ShadeSampled(&part, *heights_, x, y, key.step);
    // Copied row by row at four bytes a pixel, as the tile's rows are longer than the part's when
    // only some columns changed.
    for (int row = 0; row < part.height(); ++row)
        std::memcpy(t.pixels.pixel(int(pixels.left), int(pixels.top) + row), part.pixel(0, row),
                    4 * std::size_t(part.width()));
}

// The tiles under the keys, those not kept yet made and shaded together, a
// tile to a thread. Null where there was no memory for one.
std::vector<view_picture::tile *> view_picture::shaded(const std::vector<tile_key> &keys)
{
    // Entries match the keys by position, and one stays null if its tile cannot be made.
    std::vector<tile *> found(keys.size(), nullptr);
    std::vector<std::size_t> missing;
    missing.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto kept = tiles_.find(keys[i]);
        if (kept != tiles_.end()) {
            found[i] = kept->second.get();
            continue;
        }
        const tile_key &key = keys[i];
        const std::uint64_t span = std::uint64_t(tile_side) * key.step;
        // The last tile of a row covers only what is left: 1000 remaining samples at step 4 give
        // 250 columns, if tile_side allows that many.
        const auto columns =
            std::uint32_t(std::min<std::uint64_t>(tile_side, (heights_->width() - key.column * span) / key.step));
        const auto rows =
            std::uint32_t(std::min<std::uint64_t>(tile_side, (heights_->height() - key.row * span) / key.step));
        try {
            auto made = std::make_unique<tile>(columns, rows);
            // The map owns the tile through a pointer, so this address stays good while further
            // tiles are added.
            tile *t = made.get();
            tiles_.emplace(key, std::move(made));
            found[i] = t;
            missing.push_back(i);
        } catch (const std::bad_alloc &) {
            // Removes anything entered for the key; erasing a key that is absent does nothing.
            tiles_.erase(key);
        }
    }
    if (missing.empty())
        return found;
    // The map is complete before the threads start, and each of them writes only to its own tile.
    platform::parallel_for(missing.size(), [&](std::size_t m) {
        const tile_key &key = keys[missing[m]];
        const std::int64_t span = std::int64_t(tile_side) * key.step;
        shader_.ShadeSampled(&found[missing[m]]->pixels, *heights_, key.column * span, key.row * span, key.step, 1);
    });
    return found;
}

// Drops the tiles drawn longest ago beyond the number kept, never one of the
// last drawing's.
void view_picture::keepNewest()
{
    if (tiles_.size() <= kept_tiles)
        return;
    std::vector<std::pair<std::uint64_t, tile_key>> by_age;
    by_age.reserve(tiles_.size());
    for (const auto &[key, t] : tiles_)
        if (t->drawn != draws_)
            by_age.emplace_back(t->drawn, key);
    // The drawing number comes first in each pair, so the oldest tiles lead; the key settles ties.
    std::sort(by_age.begin(), by_age.end());
    const std::size_t excess = std::min(by_age.size(), tiles_.size() - kept_tiles);
    for (std::size_t i = 0; i < excess; ++i)
        tiles_.erase(by_age[i].second);
}

bool view_picture::draw(QPainter &p, const QRect &damaged, double zoom)
{
    if (fitsWhole()) {
        if (zoom == 1.0) {
            p.drawImage(damaged.topLeft(), whole_image_, damaged);
        } else {
            // The whole samples under the damaged part, each a square of the zoom's side.
            const QRect source =
                QRectF(QPointF(damaged.topLeft()) / zoom, QPointF(damaged.bottomRight() + QPoint(1, 1)) / zoom)
                    .toAlignedRect() &
                whole_image_.rect();
            // The target is worked out from the whole samples, not from the damage: at zoom 4,
            // damaged pixels 5 to 10 need samples 1 and 2, drawn from 4 up to 12.
            p.drawImage(QRectF(QPointF(float(source.x()), float(source.y())) * zoom, QSizeF(source.size()) * zoom),
                        whole_image_, source);
        }
        return true;
    }
    const std::uint32_t step = stepFor(zoom);
    const double span = double(tile_side) * step;
    const double width = heights_->width(), height = heights_->height();
    const double left = std::clamp(damaged.left() / zoom, 0.0, width);
    const double top = std::clamp(damaged.top() / zoom, 0.0, height);
    const double right = std::clamp((damaged.right() + 1) / zoom, 0.0, width);
    const double bottom = std::clamp((damaged.bottom() + 1) / zoom, 0.0, height);
    // Damage wholly outside the terrain clamps to an empty range, and with nothing to draw the
    // picture counts as complete.
    if (!(left < right && top < bottom))
        return true;
    // Raised before the tiles are stamped with it, so that keepNewest can tell this drawing's
    // tiles from older ones.
    ++draws_;
    std::vector<tile_key> keys;
    // The end is exclusive: with a span of 256, samples 300 to 600 take columns 1 and 2, and
    // likewise for rows.
    for (auto row = std::uint32_t(top / span); row < std::uint32_t(std::ceil(bottom / span)); ++row)
        for (auto column = std::uint32_t(left / span); column < std::uint32_t(std::ceil(right / span)); ++column)
            keys.push_back({step, column, row});
    const std::vector<tile *> tiles = shaded(keys);
    bool complete = true;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        tile *t = tiles[i];
        if (!t) {
            // The other tiles are still drawn, and the caller learns from the result that a gap is
            // left.
            complete = false;
            continue;
        }
        t->drawn = draws_;
        // On whole pixels, so that neighbouring tiles meet without a seam.
        const double x = keys[i].column * span, y = keys[i].row * span;
        // A tile's end is rounded from the same sample position as the next one's start, so both
        // get the same pixel. The - 1 below is there because QRect's second corner is inclusive.
        const QPoint from(int(std::lround(x * zoom)), int(std::lround(y * zoom)));
        const QPoint to(int(std::lround((x + double(t->pixels.width()) * step) * zoom)),
                        int(std::lround((y + double(t->pixels.height()) * step) * zoom)));
        p.drawImage(QRect(from, to - QPoint(1, 1)), t->image);
    }
    keepNewest();
    return complete;
}

void view_picture::drawMagnified(QPainter &p, const QRectF &target, const QRectF &source)
{
    if (fitsWhole()) {
        p.drawImage(target, whole_image_, source);
        return;
    }
    // The whole samples under the source and one more each way, wrapped.
    const auto x = std::int64_t(std::floor(source.left())) - 1, y = std::int64_t(std::floor(source.top())) - 1;
    // For a source from 10.5 to 14.2, x is 9 and there are 15 - 9 + 2 = 8 columns, samples 9 to
    // 16.
    const auto columns = std::int64_t(std::ceil(source.right())) - x + 2;
    const auto rows = std::int64_t(std::ceil(source.bottom())) - y + 2;
    platform::image_buffer patch({0, 0, float(columns - 1), float(rows - 1)});
    shader_.ShadeSampled(&patch, *heights_, x, y, 1);
    // The source moves into the patch's own coordinates, 10.5 becoming 1.5 when x is 9. The patch
    // must live until the drawing is done, as the image only wraps it.
    p.drawImage(target, image_on(patch), source.translated(-double(x), -double(y)));
}

} // namespace v_gui
