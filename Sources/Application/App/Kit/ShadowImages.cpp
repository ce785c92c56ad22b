/*
 * Serves soft shadows of rounded rectangles: requestImage parses the id, paints a white rounded
 * rectangle inset by a pad, copies its alpha into a float plane, blurs that with a horizontal then
 * a vertical Gaussian pass, and writes it back tinted in the requested colour. Both passes use the
 * same sigma.
 */
#include "App/Kit/ShadowImages.hpp"

#include <QPainter>
#include <QStringList>
#include <cmath>
#include <vector>

namespace {

// One separable pass of a Gaussian with the given sigma over the alpha plane.
void blurPass(std::vector<float>& plane, int width, int height, float sigma, bool horizontal) {
    // The kernel reaches three sigmas each side, at least one pixel: sigma 4 gives reach 12 and 25
    // taps. Weights are normalised to sum to one, so fully covered areas keep alpha 1.
    const int reach = std::max(1, int(std::ceil(sigma * 3)));
    std::vector<float> kernel(std::size_t(reach * 2 + 1));
    float total = 0;
    for (int i = -reach; i <= reach; ++i)
        total += kernel[std::size_t(i + reach)] = std::exp(-float(i * i) / (2 * sigma * sigma));
    for (float& k : kernel)
        k /= total;
    std::vector<float> out(plane.size(), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float sum = 0;
            for (int i = -reach; i <= reach; ++i) {
                const int sx = horizontal ? x + i : x;
                const int sy = horizontal ? y : y + i;
                // Taps outside the image count as zero, which only matters where the pad is
                // already empty.
                if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
                sum += plane[std::size_t(sy * width + sx)] * kernel[std::size_t(i + reach)];
            }
            out[std::size_t(y * width + x)] = sum;
        }
    plane.swap(out);
}

} // namespace

ShadowImages::ShadowImages() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage ShadowImages::requestImage(const QString& id, QSize* size, const QSize&) {
    const QStringList parts = id.split(QLatin1Char('/'));
    // Missing parts read as empty, so radius and blur become 0.
    const int radius = parts.value(0).toInt();
    const double blur = std::clamp(parts.value(1).toDouble(), 0.0, 64.0);
    const QColor colour(parts.value(2));
    // Matches Shadow.qml: the shadow reaches `pad` beyond the shape, and each
    // corner patch holds the corner's radius plus the blur on both sides.
    const int pad = int(std::ceil(blur * 1.5));
    const int corner = std::clamp(radius, 0, 256) + pad * 2;
    // A shape's own size when given (too small for a nine-patch), else the patch.
    const int shapeWidth =
        parts.size() > 4 ? std::clamp(parts.value(3).toInt(), 1, 4096) : corner * 2 + 1 - 2 * pad;
    const int shapeHeight = parts.size() > 4 ? std::clamp(parts.value(4).toInt(), 1, 4096) : shapeWidth;
    const int width = shapeWidth + 2 * pad;
    const int height = shapeHeight + 2 * pad;

    QImage mask(width, height, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // The radius is capped at half the shorter side so the corners never overlap.
        const qreal r = std::min<qreal>(radius, std::min(shapeWidth, shapeHeight) / 2.0);
        painter.drawRoundedRect(QRectF(pad, pad, shapeWidth, shapeHeight), r, r);
    }
    std::vector<float> plane(std::size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane[std::size_t(y * width + x)] = float(qAlpha(mask.pixel(x, y))) / 255;
    if (blur > 0) {
        // With sigma at half the blur the kernel reaches ceil(1.5 * blur) pixels, exactly the pad;
        // blur 0 skips both passes and leaves the antialiased hard edge.
        const float sigma = float(blur) / 2;
        blurPass(plane, width, height, sigma, true);
        blurPass(plane, width, height, sigma, false);
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Alpha is the blurred coverage times the colour's own alpha, rounded to 0..255 and
            // premultiplied as the format expects.
            const float a = plane[std::size_t(y * width + x)] * float(colour.alphaF());
            image.setPixel(
                x, y, qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), int(a * 255 + 0.5f))));
        }
    if (size) *size = image.size();
    return image;
}
