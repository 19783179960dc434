/*
 * Compares the redraw's picture with the exact one pixel by pixel on their RGB bits, counting the
 * drawn, differing and off-drawing pixels and those a slightly moved disc explains; near scans the
 * 3×3 block around a pixel, clipped at the edges.
 */
#include "PictureCheck.h"

#include <algorithm>

namespace sotrix::test {

namespace {
// Whether the picture has a pixel of that colour (same) or of another (!same) within one
// pixel of (x, y).
bool near(const QImage& image, int x, int y, QRgb colour, bool same) {
    for (int yy = std::max(0, y - 1); yy <= std::min(image.height() - 1, y + 1); ++yy) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(yy));
        for (int xx = std::max(0, x - 1); xx <= std::min(image.width() - 1, x + 1); ++xx)
            if (((row[xx] & 0xFFFFFF) == colour) == same) return true;
    }
    return false;
}
}  // namespace

PictureCheck checkPicture(const QImage& oursImage, const QImage& exactImage, const QImage& discsImage) {
    PictureCheck c;
    if (oursImage.size() != exactImage.size()) {
        // Pictures of unequal size count every pixel of ours, at least one, as differing off the
        // drawing, so faithful() fails.
        c.differing = c.offDrawing = qMax(1, oursImage.width() * oursImage.height());
        return c;
    }
    const QImage ours = oursImage.convertToFormat(QImage::Format_RGB32);
    const QImage exact = exactImage.convertToFormat(QImage::Format_RGB32);
    const QImage discs = discsImage.isNull() ? QImage() : discsImage.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < exact.height(); ++y) {
        const auto* ro = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
        const auto* re = reinterpret_cast<const QRgb*>(exact.constScanLine(y));
        for (int x = 0; x < exact.width(); ++x) {
            const QRgb o = ro[x] & 0xFFFFFF, e = re[x] & 0xFFFFFF;
            c.drawn += e != 0xFFFFFF;
            if (o == e) continue;
            ++c.differing;
            c.offDrawing += !near(exact, x, y, 0xFFFFFF, false);
            // A differing pixel is credited to a moved disc only beside a disc pixel, and only
            // when each picture's colour there appears within one pixel in the other.
            if (discs.isNull() || !near(discs, x, y, 0xFFFFFF, false)) continue;
            c.byDiscs += near(exact, x, y, o, true) && near(ours, x, y, e, true);
        }
    }
    return c;
}

}  // namespace sotrix::test
