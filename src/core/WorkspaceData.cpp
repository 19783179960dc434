/*
 * Empties the workspace database: videTables clears the Points and Trace tables and drops zz in
 * one committed transaction, and videDonnees follows that with a compaction whose failure is
 * swallowed.
 */
#include "WorkspaceData.h"

#include "AppDir.h"
#include "Database.h"

namespace sotrix {

void videTables() {
    DbGuard db;
    Transaction tx(*db);
    db->exec(QStringLiteral("delete from Points"));
    db->exec(QStringLiteral("delete from Trace"));
    db->exec(QStringLiteral("drop table if exists zz"));
    tx.commit();
}

void videDonnees() {
    videTables();
    compacteDb();
}

namespace {

// One scratch path shared by compacteDb and the start-up cleanup, so the cleanup removes exactly
// what a compaction writes.
QString copieCompaction() { return appPath(QStringLiteral("non_compactee.mdb")); }

}  // namespace

void compacteDb() {
    try {
        compactDatabase(databasePath(), copieCompaction());
    } catch (const DbError&) {
        // The database simply stays uncompacted.
    }
}

void retireCompactionInterrompue() { retireCompactionInterrompue(databasePath(), copieCompaction()); }

}  // namespace sotrix
