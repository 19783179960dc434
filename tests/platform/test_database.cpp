// The database layer: opening, bound values, keys, transactions, collation, compaction.
#include "Database.h"
#include "Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace sotrix {
namespace {

using test::WorkspaceTest;

class DatabaseTest : public WorkspaceTest {};

// Returns the whole content of the file, or an empty array when it cannot be opened, so a missing
// file and an empty file read the same; the tests compare its result before and after a call to
// prove a file was not written.
QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A junk file may be accepted when opened and fail only on its first query, so the try block
// covers both the constructor and exec, and either one throwing satisfies the test.
TEST_F(DatabaseTest, OpeningNeverCreatesAndLeavesJunkUntouched) {
    const QString missing = path(QStringLiteral("absent.mdb"));
    // Opening must not create a missing file: the constructor throws and the path still does not
    // exist afterwards.
    EXPECT_THROW(Database{missing}, DbError);
    EXPECT_FALSE(QFileInfo::exists(missing));

    const QString junk = path(QStringLiteral("junk.mdb"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a database, just some text\n");
    }
    const QByteArray before = readAll(junk);
    try {
        Database db(junk);
        db.exec(QStringLiteral("select count(*) from Points"));
        FAIL() << "a junk file must fail";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    // The failed open left the junk file byte for byte as it was.
    EXPECT_EQ(readAll(junk), before);
}

TEST_F(DatabaseTest, BoundValuesRoundTripWithNullDistinctFromEmpty) {
    DbGuard db;
    // Quotes, a semicolon and a comment mark: if the value were spliced into the SQL instead of
    // bound, the insert would fail or drop Points, and the count of exactly 1 below would not
    // hold.
    const QString name = QStringLiteral("L'église \"vieille\"; drop table Points; --");
    const qint64 id1 = db->insert(QStringLiteral("Points"), {{QStringLiteral("Nom"), name},
                                                             {QStringLiteral("Description"), QVariant()},
                                                             {QStringLiteral("X"), 1.5}});
    // Empty strings, in contrast with the QVariant() of the first row, must read back as not null.
    const qint64 id2 = db->insert(QStringLiteral("Points"), {{QStringLiteral("Nom"), QStringLiteral("")},
                                                             {QStringLiteral("Description"), QStringLiteral("")},
                                                             {QStringLiteral("Date"), QDateTime(QDate(2024, 2, 29), QTime(23, 5, 9))}});
    // Consecutive inserts get consecutive keys, so insert returns the key of the row it made.
    EXPECT_EQ(id2, id1 + 1);

    Cursor c = db->query(QStringLiteral("select * from Points where Id_point = ?"), {id1});
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(QStringLiteral("nom")).toString(), name);  // field names in any case
    EXPECT_TRUE(c.isNull(QStringLiteral("DESCRIPTION")));
    EXPECT_DOUBLE_EQ(c.value(QStringLiteral("X")).toDouble(), 1.5);
    // Trace and Selected were never given, so reading 0 shows that the table's column defaults
    // filled them.
    EXPECT_EQ(c.value(QStringLiteral("Trace")).toLongLong(), 0);  // column defaults apply
    EXPECT_EQ(c.value(QStringLiteral("Selected")).toLongLong(), 0);
    EXPECT_FALSE(c.next());

    Cursor d = db->query(QStringLiteral("select Nom, Description, Date from Points where Id_point = ?"), {id2});
    ASSERT_TRUE(d.next());
    EXPECT_FALSE(d.isNull(QStringLiteral("Description")));
    // The empty string reads back equal to QString() yet is not null: only isNull tells a null
    // from an empty value.
    EXPECT_EQ(d.value(QStringLiteral("Description")).toString(), QString());
    // Dates are stored as text with a space between date and time and whole seconds, here on the
    // leap day 2024-02-29.
    EXPECT_EQ(d.value(QStringLiteral("Date")).toString(), QStringLiteral("2024-02-29 23:05:09"));
    // An unknown column name throws rather than returning an invalid value.
    EXPECT_THROW(d.value(QStringLiteral("NoSuchColumn")), DbError);

    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Points where Nom = ?"), {name}).toLongLong(), 1);
    // Two bound values for one placeholder is an error, not a silent drop of the extra value.
    EXPECT_THROW(db->exec(QStringLiteral("select ?"), {1, 2}), DbError);
}

TEST_F(DatabaseTest, NameComparisonIgnoresCaseIncludingAccents) {
    DbGuard db;
    db->insert(QStringLiteral("Points"), {{QStringLiteral("Nom"), QStringLiteral("L'église")}});
    db->insert(QStringLiteral("Points"), {{QStringLiteral("Nom"), QStringLiteral("zebra")}});
    db->insert(QStringLiteral("Points"), {{QStringLiteral("Nom"), QStringLiteral("École")}});
    db->insert(QStringLiteral("Points"), {{QStringLiteral("Nom"), QStringLiteral("Alpha")}});
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Points where Nom = ?"), {QStringLiteral("L'ÉGLISE")})
                  .toLongLong(),
              1);
    // The search value lacks the accent, so no row matches: case is folded but accents are not.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Points where Nom = ?"), {QStringLiteral("l'eglise")})
                  .toLongLong(),
              0);
    Cursor c = db->query(QStringLiteral("select Nom from Points order by Nom"));
    QStringList order;
    while (c.next()) order << c.value(0).toString();
    // French order: "É" sorts with "E".
    EXPECT_EQ(order, (QStringList{QStringLiteral("Alpha"), QStringLiteral("École"), QStringLiteral("L'église"),
                                  QStringLiteral("zebra")}));
    // Upper-case accented capitals fold to their lower-case forms: ÉCOLE finds École, while ecole
    // below finds nothing.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Points where Nom = ?"), {QStringLiteral("ÉCOLE")})
                  .toLongLong(),
              1);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Points where Nom = ?"), {QStringLiteral("ecole")})
                  .toLongLong(),
              0);
}

TEST_F(DatabaseTest, TransactionsRollBackAndNestedGuardsShareTheConnection) {
    {
        DbGuard db;
        try {
            Transaction tx(*db);
            db->exec(QStringLiteral("insert into Trace (Nom) values (?)"), {QStringLiteral("t1")});
            {
                Transaction inner(*db);
                db->exec(QStringLiteral("insert into Trace (Nom) values (?)"), {QStringLiteral("t2")});
                inner.commit();
            }
            // The throw leaves tx uncommitted, so both rows go, including t2 whose inner
            // transaction did commit: an inner commit only lasts if the outer one commits too.
            throw std::runtime_error("stop");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Trace")).toLongLong(), 0);

        {
            Transaction tx(*db);
            db->exec(QStringLiteral("insert into Trace (Nom) values (?)"), {QStringLiteral("kept")});
            {
                Transaction inner(*db);
                // The inner guard ends without commit, so only its own row is undone while the
                // outer row survives, as the "kept" result shows.
                db->exec(QStringLiteral("insert into Trace (Nom) values (?)"), {QStringLiteral("dropped")});
            }
            tx.commit();
        }
        EXPECT_EQ(db->scalar(QStringLiteral("select group_concat(Nom) from Trace")).toString(), QStringLiteral("kept"));

        // The connection's address, to show that a second guard opened meanwhile reuses the same
        // Database object.
        Database* outer = &db.db();
        {
            DbGuard nested;
            EXPECT_EQ(&nested.db(), outer);
        }
        // The nested guard's end does not close the connection while the outer guard still holds
        // it, and the committed row is still readable through it.
        EXPECT_TRUE(DbGuard::isOpen(databasePath()));
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Trace")).toLongLong(), 1);
    }
    // Once the last guard ends, the connection is closed and no -journal file remains beside the
    // database.
    EXPECT_FALSE(DbGuard::isOpen(databasePath()));
    EXPECT_FALSE(QFileInfo::exists(databasePath() + QStringLiteral("-journal")));
}

// columnExists and tableExists answer false for unknown or malformed names instead of throwing;
// table names match without regard to case and may contain spaces.
TEST_F(DatabaseTest, ColumnAndTableTestsNeverThrow) {
    DbGuard db;
    EXPECT_TRUE(db->columnExists(QStringLiteral("A propos de"), QStringLiteral("db")));
    EXPECT_TRUE(db->columnExists(QStringLiteral("points"), QStringLiteral("Nom")));
    EXPECT_FALSE(db->columnExists(QStringLiteral("Points"), QStringLiteral("Nothing")));
    EXPECT_FALSE(db->columnExists(QStringLiteral("NoTable"), QStringLiteral("Nom")));
    EXPECT_FALSE(db->columnExists(QStringLiteral("x'); drop table Points; --"), QStringLiteral("Nom")));
    // Points still exists after the quote-laden name was tested above, so that name was never run
    // as SQL.
    EXPECT_TRUE(db->tableExists(QStringLiteral("Points")));
    EXPECT_FALSE(db->tableExists(QStringLiteral("zz")));
}

// Returns the inode number of p, following links; it is 0 when stat fails because st starts
// zeroed. The tests use it to tell a file replaced by a new one from one rewritten in place.
ino_t inode(const QString& p) {
    struct stat st {};
    ::stat(QFile::encodeName(p).constData(), &st);
    return st.st_ino;
}

TEST_F(DatabaseTest, CompactionReplacesTheFileAndKeepsRows) {
    const QString tmp = path(QStringLiteral("non_compactee.mdb"));
    {
        DbGuard db;
        Transaction tx(*db);
        Statement ins = db->prepare(QStringLiteral("insert into Points (Nom, Description) values (?, ?)"));
        for (int i = 0; i < 2000; ++i) ins.run({QStringLiteral("p%1").arg(i), QString(200, QLatin1Char('x'))});
        tx.commit();
        // Keeps only the rows with Id_point up to 10 (ten rows, as counted below) and leaves free
        // pages behind for compaction to drop.
        db->exec(QStringLiteral("delete from Points where Id_point > 10"));
    }
    {
        // A stale file already at the copy's name must not stop compaction; it is gone afterwards.
        QFile stale(tmp);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
    }
    const ino_t before = inode(databasePath());
    const qint64 sizeBefore = QFileInfo(databasePath()).size();
    compactDatabase(databasePath(), tmp);
    // A new inode shows that compaction wrote a fresh file and put it in place of the database.
    EXPECT_NE(inode(databasePath()), before);
    EXPECT_LT(QFileInfo(databasePath()).size(), sizeBefore);
    EXPECT_FALSE(QFileInfo::exists(tmp));
    DbGuard db;
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Points")).toLongLong(), 10);
    // Proj rows survive as well, so every table is copied and not only Points.
    EXPECT_GT(db->scalar(QStringLiteral("select count(*) from Proj")).toLongLong(), 5000);
}

TEST_F(DatabaseTest, FailedCompactionLeavesTheDatabaseUntouched) {
    const QString blocker = path(QStringLiteral("non_compactee.mdb"));
    // A directory at the copy's name keeps compaction from creating its copy, which must make it
    // throw and leave both the database and the directory as they were.
    ASSERT_TRUE(QDir(home()).mkdir(QStringLiteral("non_compactee.mdb")));
    {
        DbGuard db;
        db->exec(QStringLiteral("insert into Points (Nom) values (?)"), {QStringLiteral("kept")});
    }
    const QByteArray before = readAll(databasePath());
    EXPECT_THROW(compactDatabase(databasePath(), blocker), DbError);
    EXPECT_EQ(readAll(databasePath()), before);
    EXPECT_TRUE(QFileInfo(blocker).isDir());

    // A workspace whose link leads to a device: the device stays that device.
    const QByteArray device = QFile::encodeName(path(QStringLiteral("peripherique")));
    // Making a character device needs root; when not root, or when mknod fails, this part is
    // skipped with a note.
    if (::geteuid() != 0 || ::mknod(device.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        std::printf("[  NOTE    ] a link to a device: not run, needs root\n");
    } else {
        const QString link = path(QStringLiteral("lien.mdb"));
        ASSERT_TRUE(QFile::link(QFile::decodeName(device), link));
        EXPECT_THROW(compactDatabase(link, path(QStringLiteral("copie.mdb"))), DbError);
        struct stat st {};
        // Compaction through the link threw, and the node is still a character device with the
        // same device numbers.
        EXPECT_TRUE(::stat(device.constData(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3));
    }

    // An open connection refuses compaction too.
    DbGuard db;
    // Compaction is refused while a guard holds the database open, and that connection still reads
    // its row.
    EXPECT_THROW(compactDatabase(databasePath(), path(QStringLiteral("other.mdb"))), DbError);
    EXPECT_EQ(db->scalar(QStringLiteral("select Nom from Points")).toString(), QStringLiteral("kept"));
}

// For the life of the object, writes past `bytes` in any file fail as on a full disk.
class FileSizeLimit {
public:
    // Ignores SIGXFSZ before lowering the soft RLIMIT_FSIZE, so that a write past the limit fails
    // with an error instead of killing the test process; the hard limit is copied unchanged from
    // the limits read first.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit before the signal disposition, so that no write past the lowered limit
    // can meet the signal's default action.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signal_);
    }
    // A copy would restore the limits and the disposition twice.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    // The SIGXFSZ disposition in force before construction, put back by the destructor.
    void (*signal_)(int) = nullptr;
};

TEST_F(DatabaseTest, CompactionKeepsTheModeFollowsALinkAndLeavesNoCopyBehind) {
    struct Case {
        const char* what;
        mode_t mode;
        bool link;  // "sotrix.mdb" a relative link to a file of another folder
        bool fullDisk;
    };
    const Case cases[] = {
        {"private file", 0600, false, false},
        {"group-writable file", 0664, false, false},
        {"link", 0640, true, false},
        {"full disk", 0600, false, true},
        {"full disk through a link", 0640, true, true},
    };
    ASSERT_TRUE(QDir(home()).mkdir(QStringLiteral("ailleurs")));
    const QString elsewhere = path(QStringLiteral("ailleurs"));
    const QString target = QDir(elsewhere).filePath(QStringLiteral("vraie.mdb"));
    const QByteArray link = QFile::encodeName(databasePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The real file, the link's target when linked: mode, size, inode and contents are all
        // checked on it.
        const QString file = c.link ? target : databasePath();
        QFile::remove(databasePath());
        QFile::remove(target);
        // Each case starts from a fresh delivered database at the real file's place, replacing the
        // previous case's files.
        ASSERT_TRUE(QFile::copy(test::deliveredDatabase(), file));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.mode), 0);
        if (c.link) {
            // The target is relative, so it resolves from the folder holding the link, not from
            // the working directory.
            ASSERT_EQ(::symlink("ailleurs/vraie.mdb", link.constData()), 0);
        }
        {
            // More than the page cache holds, so that a failed copy has spilled into its journal.
            DbGuard db;
            Transaction tx(*db);
            Statement ins = db->prepare(QStringLiteral("insert into Points (Nom, Description) values (?, ?)"));
            // 20000 descriptions of 200 characters make about 4,000,000 bytes; 15000 rows, about
            // 3,000,000 bytes, remain after the delete.
            for (int i = 0; i < 20000; ++i) ins.run({QStringLiteral("p%1").arg(i), QString(200, QLatin1Char('x'))});
            tx.commit();
            db->exec(QStringLiteral("delete from Points where Id_point > 15000"));
        }
        const QByteArray before = readAll(file);
        const ino_t inodeBefore = inode(file);
        const QString tmp = path(QStringLiteral("non_compactee.mdb"));
        if (c.fullDisk) {
            // The limit is 1 << 20 = 1,048,576 bytes, well under the roughly 3,000,000 bytes of
            // kept text, so writing the copy fails partway.
            FileSizeLimit full(1 << 20);
            EXPECT_THROW(compactDatabase(databasePath(), tmp), DbError);
        } else {
            compactDatabase(databasePath(), tmp);
        }

        if (c.fullDisk) {
            // After the failed compaction the real file keeps every byte it had.
            EXPECT_EQ(readAll(file), before);
        } else {
            EXPECT_NE(inode(file), inodeBefore);
            EXPECT_LT(QFileInfo(file).size(), before.size());
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        // The permission bits come through unchanged, whether private, group-writable or reached
        // through the link.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        // The database path is still a link exactly when it was one, and it still leads to the
        // same real file.
        EXPECT_EQ(QFileInfo(databasePath()).isSymLink(), c.link);
        EXPECT_EQ(QFileInfo(databasePath()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
        // No file whose name starts with non_compactee, hidden or not, is left in either folder,
        // whether the compaction succeeded or failed.
        for (const QString& folder : {home(), elsewhere})
            EXPECT_EQ(QDir(folder).entryList({QStringLiteral("non_compactee*")}, QDir::AllEntries | QDir::Hidden),
                      QStringList())
                << folder.toStdString();
        DbGuard db;
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Points")).toLongLong(), 15000);
    }
}

}  // namespace
}  // namespace sotrix
