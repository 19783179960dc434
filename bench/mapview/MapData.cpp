/*
 * Writes waypoints and tracks with fixed seeds into the workspace database in one transaction, and
 * returns the same coordinates as a MapData. This lets a redraw from the database be compared with
 * a draw from memory. writeWaypoints serves both entry points. A Walker, drawing from the same
 * generator, makes each track point from the previous one: either square random steps or a
 * GPS-log-like path that turns back at the map's edges.
 */
#include "MapData.h"

#include "Database.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sotrix::bench {

namespace {
constexpr double kMapWidth = 100000, kMapHeight = 70000, kStep = 600;
// Belgium's box in Lambert 72.
constexpr double kBelgiumMinX = 20000, kBelgiumMaxX = 290000, kBelgiumMinY = 20000, kBelgiumMaxY = 250000;
// A GPS log: a point every 1 to 50 m, the heading turning by up to this much at each.
constexpr double kLogMinStep = 1, kLogMaxStep = 50, kLogTurn = 0.35;

// The walker of one track: the next point from the last.
class Walker {
public:
    // The draws for x, y and then heading happen in member declaration order from the shared
    // generator. Only GpsLog draws a heading.
    Walker(QRandomGenerator& rng, TrackShape shape)
        : rng_(rng), shape_(shape), x_(rng.bounded(kMapWidth)), y_(rng.bounded(kMapHeight)),
          heading_(shape == TrackShape::GpsLog ? rng.bounded(2 * std::numbers::pi) : 0) {}
    MapPoint next() {
        if (shape_ == TrackShape::FarApart) {
            // Steps are uniform within ±300 on each axis, and these points are not held inside the
            // map.
            x_ += rng_.bounded(kStep) - kStep / 2;
            y_ += rng_.bounded(kStep) - kStep / 2;
            return {x_, y_};
        }
        // The heading turns by up to ±0.35 radians, then the walker moves 1 to 50 units.
        heading_ += rng_.bounded(2 * kLogTurn) - kLogTurn;
        const double step = kLogMinStep + rng_.bounded(kLogMaxStep - kLogMinStep);
        x_ += step * std::cos(heading_);
        y_ += step * std::sin(heading_);
        // Turned back at the edges of the map, as a walker is by a coast.
        if (x_ < 0 || x_ > kMapWidth) heading_ = std::numbers::pi - heading_;
        if (y_ < 0 || y_ > kMapHeight) heading_ = -heading_;
        // After the turn the point is pulled back onto the edge, so every GpsLog point lies inside
        // the map.
        x_ = std::clamp(x_, 0.0, kMapWidth);
        y_ = std::clamp(y_, 0.0, kMapHeight);
        return {x_, y_};
    }

private:
    QRandomGenerator& rng_;
    TrackShape shape_;
    double x_, y_, heading_;
};

// Waypoints at the points where() gives, one in ten selected.
template <class Where>
void writeWaypoints(Database& db, MapData& data, int waypoints, Where&& where) {
    Statement wp(db, QStringLiteral("insert into Points (Nom, X, Y, Trace, Selected) values (?1, ?2, ?3, 0, ?4)"));
    for (int i = 0; i < waypoints; ++i) {
        const MapPoint p = where();
        // Indices 0, 10, 20 and so on are selected, and the flag also picks the MapData list.
        const bool selected = i % 10 == 0;
        data.waypoints[selected].push_back(p);
        wp.bindText(1, QStringLiteral("wp%1").arg(i));
        wp.bindDouble(2, p.x);
        wp.bindDouble(3, p.y);
        wp.bindInt(4, selected);
        wp.execute();
    }
}

}  // namespace

MapData writeMapData(Database& db, int waypoints, int tracks, int pointsPerTrack, TrackShape shape) {
    QRandomGenerator rng(42);
    MapData data;
    Transaction tx(db);
    // Waypoints are spread uniformly over the 100,000 × 70,000 map.
    writeWaypoints(db, data, waypoints, [&rng] { return MapPoint{rng.bounded(kMapWidth), rng.bounded(kMapHeight)}; });
    Statement tr(db, QStringLiteral("insert into Trace (Nom, Fermer, Selected, Nb) values (?1, ?2, ?3, ?4)"));
    Statement tp(db, QStringLiteral(
                         "insert into Points (Nom, X, Y, Trace, Num_trace, Selected) values (?1, ?2, ?3, ?4, ?5, ?6)"));
    for (int t = 0; t < tracks; ++t) {
        MapTrack track;
        // Track 0 is both selected and closed; after that, every tenth track is selected and every
        // seventh is closed.
        track.selected = t % 10 == 0;
        track.closed = t % 7 == 0;
        const QString nom = QStringLiteral("tr%1").arg(t);
        tr.bindText(1, nom);
        tr.bindInt(2, track.closed);
        tr.bindInt(3, track.selected);
        tr.bindInt(4, pointsPerTrack);
        tr.execute();
        // The new track's id becomes the Trace of its points.
        const qint64 id = db.lastInsertId();
        Walker walker(rng, shape);
        // Num_trace counts from 1 in walk order, and each point takes its track's Selected.
        for (int n = 1; n <= pointsPerTrack; ++n) {
            const MapPoint p = walker.next();
            track.points.push_back(p);
            tp.bindText(1, nom);
            tp.bindDouble(2, p.x);
            tp.bindDouble(3, p.y);
            tp.bindInt(4, id);
            tp.bindInt(5, n);
            tp.bindInt(6, track.selected);
            tp.execute();
        }
        data.tracks.push_back(std::move(track));
    }
    tx.commit();
    return data;
}

MapData writeBelgianWaypoints(Database& db, int waypoints) {
    // A separate seed gives waypoints only, spread over the Belgian box rather than the map box.
    QRandomGenerator rng(72);
    MapData data;
    Transaction tx(db);
    writeWaypoints(db, data, waypoints, [&rng] {
        return MapPoint{kBelgiumMinX + rng.bounded(kBelgiumMaxX - kBelgiumMinX),
                        kBelgiumMinY + rng.bounded(kBelgiumMaxY - kBelgiumMinY)};
    });
    tx.commit();
    return data;
}

}  // namespace sotrix::bench
