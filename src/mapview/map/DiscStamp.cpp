/*
 * Draws one disc with a painter into a small transparent image, then turns its painted pixels into
 * per-row runs of one colour, relative to the pixel corner at the image's middle. paint copies
 * those runs into a picture, clipped to its edges.
 */
#include "DiscStamp.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sotrix {

namespace {
// Room around the disc in its small image, beyond its radius and half its pen.
constexpr int kStampMargin = 3;
}  // namespace

DiscStamp::DiscStamp(double radius, double penWidth, QRgb penColour, bool fillSolid, QRgb fillColour) {
    // Radius 4 and pen 2 give half 8, so the image is a 17-pixel square.
    const int half = int(std::ceil(radius + penWidth / 2)) + kStampMargin;
    QImage image(2 * half + 1, 2 * half + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter ends at the close of this block, before the pixels are read.
        QPainter painter(&image);
        painter.setPen(QPen(QColor::fromRgb(penColour), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(fillSolid ? QBrush(QColor::fromRgb(fillColour)) : QBrush(Qt::NoBrush));
        painter.drawEllipse(QPointF(half, half), radius, radius);
    }
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            if (qAlpha(row[x]) == 0) {
                ++x;
                continue;
            }
            // Alpha is forced to full, so runs compare and store opaque colours.
            const QRgb colour = row[x] | 0xFF000000u;
            int end = x;
            while (end + 1 < image.width() && qAlpha(row[end + 1]) != 0 && (row[end + 1] | 0xFF000000u) == colour) ++end;
            runs_.push_back({y - half, x - half, end - half, colour});
            oneColour_ = oneColour_ && colour == runs_.front().colour;
            reach_ = std::max({reach_, std::abs(y - half), std::abs(x - half), std::abs(end - half)});
            x = end + 1;
        }
    }
}

// Halves round upward: 2.5 gives 3 and -2.5 gives -2.
double DiscStamp::corner(double c) { return std::floor(c + 0.5); }

void DiscStamp::paint(QImage& image, int x, int y) const {
    const int w = image.width(), h = image.height();
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const Run& r : runs_) {
        const int row = y + r.row, from = std::max(0, x + r.from), to = std::min(w - 1, x + r.to);
        if (row < 0 || row >= h || from > to) continue;
        auto* pixels = reinterpret_cast<QRgb*>(bits + row * stride);
        std::fill(pixels + from, pixels + to + 1, r.colour);
    }
}

}  // namespace sotrix
