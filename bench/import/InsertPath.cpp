/*
 * Two ways of writing the same ImportRows into the workspace, each timed with a Stopwatch. One
 * feeds every row through ImportInserts. The other first stages the rows, with keys continuing
 * after the tables' current maxima, in temporary tables (untimed), then copies them with two
 * INSERT ... SELECT statements. Both run the map index script before the rows and the index SQL
 * after them, inside the timed transaction.
 */
#include "InsertPath.h"

#include "Database.h"
#include "MapIndexSql.h"
#include "Stopwatch.h"

namespace sotrix::bench {

namespace {

// An empty optional becomes SQL NULL rather than an empty string.
void bindOptional(Statement& st, int index, const std::optional<QString>& text) {
    if (text)
        st.bindText(index, *text);
    else
        st.bindNull(index);
}

// The rows with the keys ImportInserts would give them, in temp.lignes_trace and
// temp.lignes_point.
void loadTempTables(Database& db, const ImportRows& rows) {
    // Keeps the temporary tables in memory, so staging does not write a temporary file.
    db.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    db.exec(
        QStringLiteral("CREATE TEMP TABLE lignes_trace (Id_trace INTEGER, Nom TEXT, Description TEXT, "
                       "Fermer INTEGER)"));
    db.exec(
        QStringLiteral("CREATE TEMP TABLE lignes_point (Id_point INTEGER, Nom TEXT, Lon REAL, Lat REAL, X REAL, "
                       "Y REAL, Altitude REAL, \"Date\" TEXT, Description TEXT, Trace INTEGER, Num_trace INTEGER)"));
    // New keys follow the largest present; for example, a largest Id_trace of 41 makes the first
    // staged track 42.
    qint64 nextTrace = db.scalar(QStringLiteral("SELECT MAX(Id_trace) FROM Trace")).toLongLong() + 1;
    qint64 nextPoint = db.scalar(QStringLiteral("SELECT MAX(Id_point) FROM Points")).toLongLong() + 1;
    // All staging inserts share one transaction, committed before the caller starts its clock.
    Transaction tx(db);
    Statement trace(db, QStringLiteral("INSERT INTO temp.lignes_trace VALUES (?, ?, ?, ?)"));
    Statement point(db, QStringLiteral("INSERT INTO temp.lignes_point VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Point keys run consecutively: waypoints first, then each track's points in order.
    auto addPoint = [&](const LignePoint& p, qint64 traceKey) {
        point.bindInt(1, nextPoint++);
        bindOptional(point, 2, p.nom);
        point.bindDouble(3, p.lon);
        point.bindDouble(4, p.lat);
        point.bindDouble(5, p.x);
        point.bindDouble(6, p.y);
        if (p.altitude)
            point.bindDouble(7, *p.altitude);
        else
            point.bindNull(7);
        // The date is bound as NULL when vide() holds, otherwise as its UTF-8 text.
        const QString date = QString::fromUtf8(p.date.utf8().data(), qsizetype(p.date.utf8().size()));
        if (p.date.vide())
            point.bindNull(8);
        else
            point.bindText(8, date);
        bindOptional(point, 9, p.description);
        // A trace key of 0 marks a waypoint: Trace stays 0 and Num_trace is NULL.
        point.bindInt(10, traceKey);
        if (traceKey == 0)
            point.bindNull(11);
        else
            point.bindInt(11, p.numTrace);
        point.execute();
    };
    for (const LignePoint& p : rows.waypoints) addPoint(p, 0);
    for (const TrackRows& t : rows.tracks) {
        // The trace row takes its key before its points, so each point can refer to it.
        const qint64 key = nextTrace++;
        trace.bindInt(1, key);
        trace.bindText(2, t.trace.nom);
        bindOptional(trace, 3, t.trace.description);
        trace.bindInt(4, t.trace.fermer ? 1 : 0);
        trace.execute();
        for (const LignePoint& p : t.points) addPoint(p, key);
    }
    tx.commit();
}

}  // namespace

// The rows are taken by value so they can be moved into the writer. The clock starts before the
// Transaction, so BEGIN and ImportInserts' set-up are timed.
double writeThroughImportInserts(Database& db, ImportRows rows) {
    const Stopwatch clock;
    Transaction tx(db);
    db.execScript(QString::fromUtf8(kMapIndexAvantChargement));
    ImportInserts inserts(db);
    for (LignePoint& p : rows.waypoints) inserts.point(std::move(p));
    for (TrackRows& t : rows.tracks) {
        // The key is read before the trace is handed to the writer, then set on each of that
        // trace's points.
        const qint64 key = inserts.prochaineTrace();
        inserts.trace(std::move(t.trace));
        for (LignePoint& p : t.points) {
            p.trace = key;
            inserts.point(std::move(p));
        }
    }
    // termine comes after every row and before the index is built again.
    inserts.termine();
    db.execScript(QString::fromUtf8(kMapIndexSql));
    tx.commit();
    return clock.seconds();
}

double writeThroughInsertSelect(Database& db, const ImportRows& rows) {
    // Staging runs before the Stopwatch exists, so only the copy and its commit are timed.
    loadTempTables(db, rows);
    const Stopwatch clock;
    Transaction tx(db);
    db.execScript(QString::fromUtf8(kMapIndexAvantChargement));
    // The column lists follow the temporary tables' column order one for one.
    db.exec(
        QStringLiteral("INSERT INTO main.Trace (Id_trace, Nom, Description, Fermer) "
                       "SELECT Id_trace, Nom, Description, Fermer FROM temp.lignes_trace"));
    db.exec(
        QStringLiteral("INSERT INTO main.Points (Id_point, Nom, Lon, Lat, X, Y, Altitude, \"Date\", Description, "
                       "Trace, Num_trace) SELECT Id_point, Nom, Lon, Lat, X, Y, Altitude, \"Date\", Description, "
                       "Trace, Num_trace FROM temp.lignes_point"));
    db.execScript(QString::fromUtf8(kMapIndexSql));
    tx.commit();
    return clock.seconds();
}

}  // namespace sotrix::bench
