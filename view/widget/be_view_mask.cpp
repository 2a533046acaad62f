#include <new>

#include <QPainter>

#include "script/engine.h"
#include "view/widget/be_view.h"

// The terrain view's mask overlay: what the mask holds out of every run is
// tinted red, as strongly as it holds it out.
namespace v_gui
{

namespace
{

constexpr int tint_alpha = 120;

} // namespace

void beView::setMaskOverlay(bool on)
{
    mask_overlay_ = on;
    mask_shown_revision_ = ~std::uint64_t(0);
    showCurrentTerrain();
    update();
    if (mask_listener_)
        mask_listener_();
}

// Under the engine's lock, from the terrain itself: called while shading.
void beView::refreshMaskOverlay()
{
    if (!mask_overlay_)
        return;
    const terrainutil::mask &mask = set_.mask;
    if (mask.revision() == mask_shown_revision_ && heights_serial_ == mask_shown_serial_)
        return;
    mask_shown_revision_ = mask.revision();
    mask_shown_serial_ = heights_serial_;
    const terrainutil::heightfield &hf = *set_.hf;
    // The old overlay goes first: there may be room for only one.
    mask_image_ = QImage();
    QImage image(int(hf.width()), int(hf.height()), QImage::Format_ARGB32_Premultiplied);
    try {
        if (image.isNull())
            throw std::bad_alloc();
        image.fill(Qt::transparent);
        if (mask.active() && mask.refusal().empty()) {
            const std::vector<float> m = mask.weights(hf.data(), hf.width(), hf.height());
            for (std::uint32_t y = 0; y < hf.height(); ++y) {
                auto *row = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
                for (std::uint32_t x = 0; x < hf.width(); ++x) {
                    const int a = int((1.0f - m[x + std::size_t(hf.width()) * y]) * tint_alpha + 0.5f);
                    row[x] = qRgba(a, 0, 0, a);
                }
            }
        }
    } catch (const std::bad_alloc &) {
        reportShortOfMemory("the mask overlay");
        return;
    }
    mask_image_ = std::move(image);
    update();
    if (mask_listener_)
        mask_listener_();
}

void beView::drawMaskOverlay(QPainter &p, const QRect &damaged)
{
    if (mask_image_.isNull())
        return;
    const QRect source =
        QRectF(toTerrain(damaged.topLeft()), toTerrain(damaged.bottomRight() + QPoint(1, 1))).toAlignedRect() &
        mask_image_.rect();
    p.drawImage(QRectF(toView(float(source.x()), float(source.y())), QSizeF(source.size()) * zoom_), mask_image_,
                source);
}

} // namespace v_gui
