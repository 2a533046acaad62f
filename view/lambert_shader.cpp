/*
 * Turns a heightfield into 4-byte pixels: the height picks a colour from the colormap, and the
 * slope towards the right and lower neighbours sets how strongly it is lit. Shade and ShadeQuietly
 * clip a rect to the bitmap and share one path, in which worker threads take bands of rows from a
 * dispenser; ShadeSampled draws a zoomed-out view and hands out its bands from an atomic counter.
 * The threads share the shader and the heights read-only and write separate rows. create_colormaps
 * has to run first, since the table starts as zeros and would leave just the ambient term.
 */
#include "view/lambert_shader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/conversions.h"
#include "platform/status_sink.h"
#include "platform/worker_pool.h"

namespace v_gui
{

namespace
{

constexpr float pi_f = 3.1415927f;
constexpr float half_pi_f = 1.5707964f;
constexpr std::uint32_t band_rows = 8;

double dot3(const float *a, const float *b)
{
    return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}

double norm3(const float *a)
{
    return std::sqrt(double(a[0]) * a[0] + double(a[1]) * a[1] + double(a[2]) * a[2]);
}

// Rounding can push a computed cosine slightly past 1 in size, where acos gives NaN, so the input
// is limited first. A NaN input fails both tests and comes out as NaN.
float clamped_acos(double k)
{
    if (k <= -1.0)
        k = -0.999;
    else if (k > 1.0)
        k = 1.0;
    return static_cast<float>(std::acos(k));
}

// The range is tested before the cast because converting a float that does not fit an int is
// undefined. The fraction is cut off, so 178.9 gives 178.
std::uint8_t channel_byte(float value)
{
    if (value > 255.0f)
        return 255;
    if (value >= 0.0f)
        return static_cast<std::uint8_t>(static_cast<int>(value));
    return 0; // below zero, or NaN
}

// What one Shade call reads from the shader, fixed for the whole call so that
// the rows can be shaded on several threads at once.
struct shading {
    const lambertShader &shader;
    const terrainutil::heightfield &hf;
    float ambient;
    double light_norm;
    std::uint32_t left, right;

    void row(std::uint8_t *pixels, std::uint32_t y) const
    {
        const float fy = float(y), below = float(y + 1);
        // The right neighbour's height is carried over as the next sample's own, which saves one
        // read per pixel. The last column reads at `right` and each row reads at y + 1, so
        // heightat must accept coordinates one past the rect.
        float h = hf.heightat(float(left), fy);
        for (std::uint32_t x = left; x < right; ++x) {
            const float right_h = hf.heightat(float(x + 1), fy);
            pixel(pixels + 4 * std::size_t(x), h, h - right_h, h - hf.heightat(float(x), below));
            h = right_h;
        }
    }

    // Every step-th sample from (x0, y) on, one pixel each.
    void sampled_row(std::uint8_t *pixels, std::uint32_t count, std::uint32_t x0, std::uint32_t y,
                     std::uint32_t step) const
    {
        // Masking with side - 1 equals a modulo only when the side is a power of two. With a width
        // of 1024, x0 = 1000 and step = 16, pixel 2 gives 1032 & 1023 = 8. Under the same
        // condition an overflow of i * step does no harm, as 2^32 is a multiple of the side.
        const std::uint32_t wm = hf.width() - 1, hm = hf.height() - 1;
        const float fy = float(y & hm), below = float((y + 1) & hm);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t x = (x0 + i * step) & wm;
            const float h = hf.heightat(float(x), fy);
            pixel(pixels + 4 * std::size_t(i), h, h - hf.heightat(float((x + 1) & wm), fy),
                  h - hf.heightat(float(x), below));
        }
    }

    void pixel(std::uint8_t *out, float h, float uz, float vz) const
    {
        const float *u = shader.u, *v = shader.v;
        // The cross product of (u[0], u[1], uz) and (v[0], v[1], vz). With the default u and v it
        // is (vz, uz, -1), so its length is never zero. The third elements of shader.u and
        // shader.v are not read here, so Shade can store to them without affecting the pixels.
        const float n[3] = {u[1] * vz - uz * v[1], uz * v[0] - u[0] * vz, u[0] * v[1] - u[1] * v[0]};
        const float theta = clamped_acos(dot3(n, shader.light) / (norm3(n) * light_norm));
        // The default normal points downwards, so the angle is taken from the opposite side. On
        // flat ground with the default light the cosine is -2 / 2.55, theta is about 2.47 and phi
        // 0.67; d becomes about 0.392, and a colour channel of 225 ends as 88 + 90 = 178.
        const float phi = pi_f - theta;
        float d = phi >= half_pi_f ? 0.0f : static_cast<float>(std::cos(double(phi))) * shader.intensity;
        if (double(d) < 0.01)
            d = static_cast<float>(0.01);
        // A negative value becomes a huge unsigned one, so the single test below bounds the index
        // at both ends and negative heights share entry 1023.
        std::uint32_t index = static_cast<std::uint32_t>(platform::to_i32(h));
        if (index > 1023)
            index = 1023;
        const auto &colour = shader.colormap[index];
        for (int c = 0; c < 3; ++c)
            out[c] = channel_byte(d * float(colour[c]) + ambient);
        out[3] = 0;
    }
};

// Hands out bands of rows in order and announces each row as it is handed
// out, so the percent messages keep row order whichever thread shades them.
class row_dispenser
{
  public:
    row_dispenser(std::uint32_t first, std::uint32_t end, std::uint32_t bottom, bool announce)
        : next_(first), end_(end), bottom_(float(bottom)), announce_(announce)
    {
    }

    bool take(std::uint32_t &first, std::uint32_t &end)
    {
        // Held while posting too: if the lock were dropped first, another thread could announce a
        // later band before this one.
        std::lock_guard guard(mutex_);
        if (next_ >= end_)
            return false;
        first = next_;
        end = std::min(end_, next_ + band_rows);
        for (std::uint32_t y = first; announce_ && y < end; ++y)
            platform::post_status_percent(float(y) / bottom_);
        next_ = end;
        return true;
    }

  private:
    std::mutex mutex_;
    std::uint32_t next_;
    const std::uint32_t end_;
    const float bottom_;
    const bool announce_;
};

// The threads worth starting for this many pixels, the caller's included.
unsigned thread_count(std::uint32_t rows, std::uint32_t columns)
{
    if (std::uint64_t(rows) * columns < 4096)
        return 1;
    // Rounded up so that a partial band counts: 100 rows make 13 bands. More threads than bands
    // would find nothing to take.
    const std::uint32_t bands = (rows + band_rows - 1) / band_rows;
    return std::min<unsigned>(platform::worker_threads(), bands);
}

} // namespace

float angle_between(float *a, float *b)
{
    return clamped_acos(dot3(a, b) / (norm3(a) * norm3(b)));
}

void lambertShader::create_colormaps()
{
    struct band {
        std::size_t end;
        std::uint8_t blue, green, red;
    };
    static constexpr band bands[] = {{128, 0, 225, 0}, {256, 0, 225, 225}, {384, 0, 128, 225},
                                     {512, 0, 0, 225}, {768, 128, 0, 128}, {1024, 225, 225, 225}};
    // Runs on across the bands, so each one starts where the previous `end` stopped. Entry 200
    // falls in the second band and gets blue 0, green 225, red 225.
    std::size_t i = 0;
    for (const band &b : bands)
        for (; i < b.end; ++i) {
            colormap[i][0] = b.blue;
            colormap[i][1] = b.green;
            colormap[i][2] = b.red;
        }
}

namespace
{

// What a Shade call's rect covers of the bitmap: nothing is drawn or
// announced outside it; `bottom` is the row the percentages count to.
struct shaded_rows {
    // Members are initialised in the order they are declared, and end_y reads `bottom`, so
    // `bottom` must stay declared before it. A negative left or top turns into a huge unsigned
    // value, which leaves an empty range.
    shaded_rows(const platform::image_buffer &bitmap, platform::rect rect)
        : left(static_cast<std::uint32_t>(platform::to_i32(rect.left))),
          top(static_cast<std::uint32_t>(platform::to_i32(rect.top))),
          bottom(static_cast<std::uint32_t>(platform::to_i32(rect.bottom))),
          end_x(std::min(static_cast<std::uint32_t>(platform::to_i32(rect.right)),
                         static_cast<std::uint32_t>(bitmap.width()))),
          end_y(std::min(bottom, static_cast<std::uint32_t>(bitmap.height())))
    {
    }
    std::uint32_t left, top, bottom, end_x, end_y;
};

// Each row announced when `announce` says so.
void shade_rows(const lambertShader &shader, platform::image_buffer *bitmap, const terrainutil::heightfield &hf,
                const shaded_rows &r, bool announce)
{
    const shading job{shader, hf, 180.0f * shader.intensity, norm3(shader.light), r.left, r.end_x};
    row_dispenser rows(r.top, r.end_y, r.bottom, announce);
    auto work = [&] {
        std::uint32_t first, end;
        while (rows.take(first, end))
            for (std::uint32_t y = first; y < end; ++y)
                job.row(bitmap->bits() + bitmap->bytes_per_row() * std::size_t(y), y);
    };
    // Testing the columns first keeps the unsigned subtraction from wrapping. An empty column
    // range still runs on one thread, because the rows are to be announced even when no pixel is
    // drawn.
    const unsigned threads = r.left < r.end_x ? thread_count(r.end_y - r.top, r.end_x - r.left) : 1;
    platform::worker_pool pool(threads);
    pool.for_each(threads, [&](std::size_t) { work(); });
}

} // namespace

void lambertShader::Shade(platform::image_buffer *bitmap, terrainutil::heightfield *hf, platform::rect rect)
{
    const shaded_rows r(*bitmap, rect);
    if (r.top % 10 == 0) {
        platform::post_status_percent(0.0f);
        platform::post_status_title("Shading...");
    }
    if (r.top < r.end_y) {
        shade_rows(*this, bitmap, *hf, r, true);
        // Stores the slopes of the last pixel shaded, once the rows are done; the rows themselves
        // work with local slopes.
        if (r.left < r.end_x) {
            const float x = float(r.end_x - 1), y = float(r.end_y - 1);
            const float h = hf->heightat(x, y);
            u[2] = h - hf->heightat(float(r.end_x), y);
            v[2] = h - hf->heightat(x, float(r.end_y));
        }
    }

    platform::post_status_percent(1.0f);
    platform::post_status_title("Done.");
}

void lambertShader::ShadeQuietly(platform::image_buffer *bitmap, const terrainutil::heightfield &hf,
                                 platform::rect rect) const
{
    const shaded_rows r(*bitmap, rect);
    if (r.top < r.end_y)
        shade_rows(*this, bitmap, hf, r, false);
}

void lambertShader::ShadeSampled(platform::image_buffer *bitmap, const terrainutil::heightfield &hf, std::int64_t x,
                                 std::int64_t y, std::uint32_t step, unsigned threads) const
{
    // The column limits are zero because sampled_row takes its start and count as arguments and
    // does not read them.
    const shading job{*this, hf, 180.0f * intensity, norm3(light), 0, 0};
    // The wrap makes only the coordinates modulo the sides matter.
    const auto x0 = std::uint32_t(std::uint64_t(x) & (hf.width() - 1));
    // A negative start wraps too: with 1024 rows, y = -1 becomes 2^64 - 1 and the mask leaves
    // 1023.
    const auto y0 = std::uint32_t(std::uint64_t(y) & (hf.height() - 1));
    const auto rows = std::uint32_t(bitmap->height()), columns = std::uint32_t(bitmap->width());
    // A bare counter is enough here, since no progress is posted and the bands may finish in any
    // order.
    std::atomic<std::uint32_t> next{0};
    auto work = [&] {
        for (std::uint32_t first; (first = next.fetch_add(band_rows)) < rows;)
            for (std::uint32_t j = first; j < std::min(rows, first + band_rows); ++j)
                job.sampled_row(bitmap->bits() + bitmap->bytes_per_row() * std::size_t(j), columns, x0, y0 + j * step,
                                step);
    };
    const unsigned most = columns > 0 ? thread_count(rows, columns) : 1;
    // A caller's limit can only lower the thread count, never raise it above what the picture's
    // size warrants.
    const unsigned used = threads > 0 ? std::min(threads, most) : most;
    platform::worker_pool pool(used);
    pool.for_each(used, [&](std::size_t) { work(); });
}

} // namespace v_gui
