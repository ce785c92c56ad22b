/*
 * Serves shadow images for ids of the form radius/blur/colour. A white rounded rectangle is drawn
 * into a square mask, its alpha is blurred with a horizontal and then a vertical Gaussian pass,
 * and the result is tinted with the colour. The square holds two corner patches around a one-pixel
 * middle row and column.
 */
#include "App/ShadowImages.hpp"

#include <QPainter>
#include <QStringList>
#include <cmath>
#include <vector>

namespace {

// One separable pass of a Gaussian with the given sigma over the alpha plane.
void blurPass(std::vector<float>& plane, int side, float sigma, bool horizontal) {
    // Three sigmas on each side, at least one pixel: sigma 4 gives reach 12 and a 25-tap kernel,
    // normalised below so its taps sum to 1.
    const int reach = std::max(1, int(std::ceil(sigma * 3)));
    std::vector<float> kernel(std::size_t(reach * 2 + 1));
    float total = 0;
    for (int i = -reach; i <= reach; ++i)
        total += kernel[std::size_t(i + reach)] = std::exp(-float(i * i) / (2 * sigma * sigma));
    for (float& k : kernel) k /= total;
    std::vector<float> out(plane.size(), 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            float sum = 0;
            for (int i = -reach; i <= reach; ++i) {
                const int sx = horizontal ? x + i : x;
                const int sy = horizontal ? y : y + i;
                // Samples beyond the edge count as zero, so alpha fades toward the borders instead
                // of repeating edge pixels.
                if (sx < 0 || sy < 0 || sx >= side || sy >= side) continue;
                sum += plane[std::size_t(sy * side + sx)] * kernel[std::size_t(i + reach)];
            }
            out[std::size_t(y * side + x)] = sum;
        }
    plane.swap(out);
}

} // namespace

ShadowImages::ShadowImages() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage ShadowImages::requestImage(const QString& id, QSize* size, const QSize&) {
    const QStringList parts = id.split(QLatin1Char('/'));
    // Missing parts read as empty: radius 0, blur 0 and an invalid QColor.
    const int radius = parts.value(0).toInt();
    const double blur = std::clamp(parts.value(1).toDouble(), 0.0, 64.0);
    const QColor colour(parts.value(2));
    // Matches Shadow.qml: the shadow reaches `pad` beyond the shape, and each
    // corner patch holds the corner's radius plus the blur on both sides.
    const int pad = int(std::ceil(blur * 1.5));
    // Example: radius 10 and blur 8 give pad ceil(12) = 12, corner 10 + 24 = 34 and side 69.
    const int corner = std::clamp(radius, 0, 256) + pad * 2;
    const int side = corner * 2 + 1;

    QImage mask(side, side, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // The shape is inset by pad on every side, leaving room for the blur to spread outward.
        painter.drawRoundedRect(QRectF(pad, pad, side - 2 * pad, side - 2 * pad), radius, radius);
    }
    std::vector<float> plane(std::size_t(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) plane[std::size_t(y * side + x)] = float(qAlpha(mask.pixel(x, y))) / 255;
    if (blur > 0) {
        // Sigma is half the blur, so the kernel's reach of three sigmas is ceil(1.5 × blur), the
        // same as pad.
        const float sigma = float(blur) / 2;
        blurPass(plane, side, sigma, true);
        blurPass(plane, side, sigma, false);
    }
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The colour's own alpha scales the shadow; adding 0.5 rounds to the nearest 0–255
            // value, and qPremultiply suits the premultiplied format.
            const float a = plane[std::size_t(y * side + x)] * float(colour.alphaF());
            image.setPixel(x, y, qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), int(a * 255 + 0.5f))));
        }
    if (size) *size = image.size();
    return image;
}
