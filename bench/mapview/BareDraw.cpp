/*
 * Draws the map's discs and lines with a plain QPainter, from coordinates held in memory. sceneOf
 * picks the waypoints and segments of a MapData, optionally only those whose pixels can reach a
 * given rectangle. drawBare and drawBareDiscs paint a scene onto a cleared image. Index 0 of each
 * pair of arrays is the unselected pass and index 1 the selected one, so selected items are drawn
 * over unselected ones.
 */
#include "BareDraw.h"

#include <QPainter>

#include <algorithm>

namespace sotrix::bench {

namespace {

// The low byte is red; for example 0x000000FF gives pure red and 0x0000FF00 gives green.
QColor colourOf(unsigned c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// For example, left 100, kx 0.5 and x 300 give pixel x 100.
QPointF pixel(const MapPoint& p, const BareStyle& s) { return {(p.x - s.left) * s.kx, (p.y - s.top) * s.ky}; }

void drawDiscs(QPainter& painter, const BareScene& scene, const BareStyle& style) {
    for (int pass = 0; pass < 2; ++pass) {
        const QColor c = colourOf(style.colours[pass]);
        painter.setPen(QPen(c, style.penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(c);
        for (const MapPoint& p : scene.discs[pass]) painter.drawEllipse(pixel(p, style), style.radius, style.radius);
    }
}

}  // namespace

BareScene sceneOf(const MapData& data, const BareStyle& style, const QRectF* visiblePixels) {
    BareScene scene;
    // A disc whose centre lies just outside the rectangle can still paint into it. For example,
    // radius 3 and pen 2 widen the test by 7 px.
    const double discMargin = style.radius + style.penWidth + 2;
    const double lineMargin = style.penWidth + 2;
    auto discSeen = [&](const MapPoint& p) {
        if (!visiblePixels) return true;
        return visiblePixels->adjusted(-discMargin, -discMargin, discMargin, discMargin).contains(pixel(p, style));
    };
    auto segmentSeen = [&](const MapPoint& a, const MapPoint& b) {
        if (!visiblePixels) return true;
        const QPointF pa = pixel(a, style), pb = pixel(b, style);
        // Testing the segment's bounding box keeps some segments whose line misses the rectangle,
        // but it drops none that meet it.
        const QRectF box(QPointF(std::min(pa.x(), pb.x()), std::min(pa.y(), pb.y())),
                         QPointF(std::max(pa.x(), pb.x()), std::max(pa.y(), pb.y())));
        return box.adjusted(-lineMargin, -lineMargin, lineMargin, lineMargin).intersects(*visiblePixels);
    };
    for (int pass = 0; pass < 2; ++pass)
        std::copy_if(data.waypoints[pass].begin(), data.waypoints[pass].end(), std::back_inserter(scene.discs[pass]),
                     discSeen);
    for (const MapTrack& track : data.tracks) {
        // The selected flag picks the pass: false goes to index 0, true to index 1.
        auto& segments = scene.segments[track.selected];
        const auto& pts = track.points;
        for (size_t i = 1; i < pts.size(); ++i)
            if (segmentSeen(pts[i - 1], pts[i])) segments.emplace_back(pts[i - 1], pts[i]);
        // Closed tracks get a segment back to their start, but only when there are at least two
        // points.
        if (track.closed && pts.size() >= 2 && segmentSeen(pts.back(), pts.front()))
            segments.emplace_back(pts.back(), pts.front());
    }
    return scene;
}

void drawBare(QImage& image, const BareScene& scene, const BareStyle& style) {
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int pass = 0; pass < 2; ++pass) {
        painter.setPen(QPen(colourOf(style.colours[pass]), style.penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const auto& [a, b] : scene.segments[pass]) {
            const QPointF pa = pixel(a, style), pb = pixel(b, style);
            // An aliased zero-length line would still paint a pixel; the canvas draws none.
            if (pa != pb) painter.drawLine(pa, pb);
        }
    }
    // Discs come after every line, so they sit on top of the tracks.
    drawDiscs(painter, scene, style);
}

void drawBareDiscs(QImage& image, const BareScene& scene, const BareStyle& style) {
    image.fill(Qt::white);
    QPainter painter(&image);
    drawDiscs(painter, scene, style);
}

}  // namespace sotrix::bench
