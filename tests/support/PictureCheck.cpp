#include "PictureCheck.h"

#include <algorithm>

namespace sotrix::test {

namespace {
constexpr QRgb kWhite = 0xFFFFFF;

// Whether the picture has a pixel for which test holds within one pixel of (x, y).
template <class Test>
bool near(const QImage& image, int x, int y, Test test) {
    for (int yy = std::max(0, y - 1); yy <= std::min(image.height() - 1, y + 1); ++yy) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(yy));
        for (int xx = std::max(0, x - 1); xx <= std::min(image.width() - 1, x + 1); ++xx)
            if (test(row[xx] & kWhite)) return true;
    }
    return false;
}
}  // namespace

PictureCheck checkPicture(const QImage& oursImage, const QImage& exactImage, const QImage& discsImage) {
    PictureCheck c;
    if (oursImage.size() != exactImage.size() || (!discsImage.isNull() && discsImage.size() != exactImage.size())) {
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
            const QRgb o = ro[x] & kWhite, e = re[x] & kWhite;
            c.drawn += e != kWhite;
            if (o == e) continue;
            ++c.differing;
            c.offDrawing += !near(exact, x, y, [](QRgb p) { return p != kWhite; });
            if (discs.isNull() || !near(discs, x, y, [](QRgb p) { return p != kWhite; })) continue;
            c.byDiscs += near(exact, x, y, [o](QRgb p) { return p == o; }) && near(ours, x, y, [e](QRgb p) { return p == e; });
        }
    }
    return c;
}

}  // namespace sotrix::test
