/*
 * Reads the rows a redraw needs through the bare sqlite3 C API, without drawing, as a lower bound
 * for redraw time. floorAreas gives the waypoint and track rectangles in map units. FloorRead's
 * constructor times both ways of reading waypoints and keeps the faster one. Each read then opens
 * its own read-only connection and steps through the waypoint query, then the track query. CloseDb
 * and Finalize let unique_ptr close the connection and finalize the statements.
 */
#include "FloorRead.h"

#include "Fail.h"
#include "MapIndexSql.h"
#include "Stopwatch.h"

#include <QFile>

#include <sqlite3.h>

#include <cmath>
#include <memory>

namespace sotrix::bench {

namespace {

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct Finalize {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Connection = std::unique_ptr<sqlite3, CloseDb>;
using Query = std::unique_ptr<sqlite3_stmt, Finalize>;

// Both queries number their parameters alike: X between ?1 and ?2, Y between ?3 and ?4. Because
// the area is normalized, top is never above bottom.
Query prepare(sqlite3* db, const QByteArray& sql, const QRectF& area) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        fail(QStringLiteral("floor: ") + QString::fromUtf8(sqlite3_errmsg(db)));
    Query q(st);
    sqlite3_bind_double(st, 1, area.left());
    sqlite3_bind_double(st, 2, area.right());
    sqlite3_bind_double(st, 3, area.top());
    sqlite3_bind_double(st, 4, area.bottom());
    return q;
}

}  // namespace

FloorAreas floorAreas(const CanvasScale& sc, int canvasWidth, double radiusPixels, int penWidth) {
    // Map units per pixel. For example, 1000 units on 500 px gives 2, so a radius of 3 and a pen
    // of 1 widen the waypoint area by 8 px, or 16 units.
    const double perPixel = std::abs(sc.width) / canvasWidth;
    // Normalizing keeps left ≤ right and top ≤ bottom even when the scale's width or height is
    // negative.
    const QRectF picture = QRectF(QPointF(sc.left, sc.top), QPointF(sc.left + sc.width, sc.top + sc.height)).normalized();
    auto widened = [&](double pixels) {
        const double m = pixels * perPixel;
        return picture.adjusted(-m, -m, m, m);
    };
    return {widened(radiusPixels + penWidth + 4), widened(penWidth + 4)};
}

// The first read warms the file's pages, so the two timed reads that follow compare only scan
// against index. The index is kept only if it is strictly faster.
FloorRead::FloorRead(const QString& databasePath, const FloorAreas& areas) : path_(databasePath), areas_(areas) {
    readWith(false);  // warm-up
    Stopwatch scan;
    readWith(false);
    const double scanSeconds = scan.seconds();
    Stopwatch index;
    readWith(true);
    byIndex_ = index.seconds() < scanSeconds;
}

long long FloorRead::read() const { return readWith(byIndex_); }

long long FloorRead::readWith(bool byIndex) const {
    sqlite3* raw = nullptr;
    const QByteArray file = QFile::encodeName(path_);
    // A connection is opened on every call, so the cost of opening counts in each read.
    if (sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        fail(QStringLiteral("floor: cannot open ") + path_);
    const Connection db(raw);
    // INDEXED BY forces the named index and NOT INDEXED forbids any, so each branch reads the
    // waypoints in one fixed way.
    const QByteArray waypoints = QByteArray("select X, Y, Selected from Points ") +
                                 (byIndex ? QByteArray("indexed by ") + kIndexPositions : QByteArray("not indexed")) +
                                 " where Trace = 0 and X between ?1 and ?2 and Y between ?3 and ?4";
    // In SQLite, CROSS JOIN fixes the loop order: track boxes on the outside, their points inside.
    // A box is kept when it overlaps the area on both axes.
    const QByteArray tracks =
        "select P.X, P.Y from EtendueTrace B cross join Points P on P.Trace = B.Id_trace "
        "where B.maxX >= ?1 and B.minX <= ?2 and B.maxY >= ?3 and B.minY <= ?4 order by P.Trace, P.Num_trace";
    long long rows = 0;
    double sum = 0;  // what the loop reads is used
    const Query w = prepare(db.get(), waypoints, areas_.waypoints);
    while (sqlite3_step(w.get()) == SQLITE_ROW) {
        sum += sqlite3_column_double(w.get(), 0) + sqlite3_column_double(w.get(), 1) + sqlite3_column_int(w.get(), 2);
        ++rows;
    }
    const Query t = prepare(db.get(), tracks, areas_.tracks);
    while (sqlite3_step(t.get()) == SQLITE_ROW) {
        sum += sqlite3_column_double(t.get(), 0) + sqlite3_column_double(t.get(), 1);
        ++rows;
    }
    // The count depends on sum, so every column read is used. It is returned unchanged unless sum
    // is exactly -1.
    return sum == -1 ? -rows : rows;
}

}  // namespace sotrix::bench
