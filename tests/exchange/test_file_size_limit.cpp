// A file-size limit (ulimit -f) crossed by a save, a set, a compaction or an import: with
// the signals set as the program sets them first, the write fails like a full disk and
// the work ends in its own failure, in a child process that lives on.

#include "ImportEngine.h"
#include "Signaux.h"
#include "TypeFichier.h"
#include "WorkspaceData.h"
#include "test_export_fixture.h"

#include <QCryptographicHash>
#include <QDataStream>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>

namespace sotrix::test {
namespace {

struct Limited {
    bool exited = false;  // the child ended by itself, not by a signal
    QStringList messages;
};

// Runs work in a forked child under a file-size limit of `limit` bytes, the signals set as
// main sets them; the messages it showed.
Limited underLimit(rlim_t limit, const std::function<QStringList()>& work) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        ::signal(SIGXFSZ, SIG_DFL);
        ignoreLimiteTailleFichier();
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << work();
        const bool sent = ::write(p[1], bytes.constData(), std::size_t(bytes.size())) == bytes.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(p[1]);
    QByteArray bytes;
    char buf[4096];
    pollfd wait{p[0], POLLIN, 0};
    for (ssize_t n = 1; n > 0 && pid > 0 && ::poll(&wait, 1, 120000) > 0;)
        if ((n = ::read(p[0], buf, sizeof buf)) > 0) bytes.append(buf, n);
    ::close(p[0]);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    Limited out;
    out.exited = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    QDataStream in(bytes);
    in >> out.messages;
    return out;
}

QByteArray digest(const QString& path) {
    return QCryptographicHash::hash(readBytes(path), QCryptographicHash::Sha256);
}

class FileSizeLimitTest : public ExportTest {};

TEST_F(FileSizeLimitTest, AWritePastTheLimitEndsInTheFailureMessage) {
    {
        DbGuard db;
        db->exec(QStringLiteral("INSERT INTO Trace (Id_trace, Nom, Fermer, Selected) VALUES (1, 'Chemin', 0, 0)"));
        db->exec(QStringLiteral(
            "WITH RECURSIVE i(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM i WHERE k < 20000) "
            "INSERT INTO Points (Nom, Lon, Lat, X, Y, Altitude, Date, Description, Trace, Num_trace, Selected) "
            "SELECT 'P' || k, 4 + k * 1e-5, 50 + k * 1e-5, k, k, 1, '2004-03-15 10:00:00', 'Description ' || k, 0, "
            "NULL, 0 FROM i UNION ALL SELECT NULL, 5 + k * 1e-5, 51, k, k, 1, NULL, NULL, 1, k, 0 FROM i"));
    }
    loadOptions();
    state().paramProjGps = 4326;
    state().paramProjCarto = 31370;
    QByteArray gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                     "<trk><name>Longue</name><trkseg>\n";
    for (int k = 0; k < 100000; ++k)
        gpx += "<trkpt lat=\"" + QByteArray::number(50 + k * 1e-5, 'f', 6) + "\" lon=\"4.5\"><ele>1</ele></trkpt>\n";
    writeBytes(path(QStringLiteral("long.gpx")), gpx + "</trkseg></trk></gpx>\n");

    const QString db = path(QStringLiteral("sotrix.mdb"));
    const rlim_t dbSize = rlim_t(QFileInfo(db).size());
    const QStringList set{QStringLiteral("s_w.shp"), QStringLiteral("s_w.shx"), QStringLiteral("s_w.dbf"),
                          QStringLiteral("s_tl.shp"), QStringLiteral("s_tl.shx"), QStringLiteral("s_tl.dbf")};
    const auto save = [this](int type, const QString& name) {
        return [this, type, name] {
            run(type, path(name), true, true, true, true, false);
            return prompts->texts();
        };
    };
    const QString import = path(QStringLiteral("long.gpx"));
    const struct {
        const char* name;
        rlim_t limit;
        std::function<QStringList()> work;
        QStringList kept;    // files there before, with bytes of their own
        QStringList starts;  // how the one message may start; none for a silent failure
    } rows[] = {
        {"a GPX save", 256 * 1024, save(typefichier::kEnregistrerGpx, QStringLiteral("x.gpx")),
         {QStringLiteral("x.gpx")}, {failureText(path(QStringLiteral("x.gpx")))}},
        {"a set", 256 * 1024, save(typefichier::kEnregistrerShapefile, QStringLiteral("s.shp")), set, {}},
        {"a compaction", dbSize / 2, [this] { compacteDb(); return prompts->texts(); }, {}, {}},
        {"an import", dbSize + 64 * 1024,
         [this, import] {
             state().nomFichier = import;
             state().typeFichier = typefichier::kOuvrirGpx;
             importeFichier(false);
             return prompts->texts();
         },
         {}, {QStringLiteral("Une erreur est survenue lors de l'importation du fichier '") + import + "'.\n"}},
    };
    const auto count = [] {
        DbGuard db;
        return db->scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM Points) || '/' || COUNT(*) FROM Trace")).toString();
    };
    const QString rowsBefore = count();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const QString& f : row.kept) writeBytes(path(f), "old " + f.toLatin1());
        const QStringList entries = folderEntries(home());
        const QByteArray dbBefore = digest(db);
        setFlags(true, true);
        prompts->clear();
        const Limited r = underLimit(row.limit, row.work);
        EXPECT_TRUE(r.exited) << "the limit ended the process";
        QStringList starts = row.starts;
        for (const QString& f : row.kept) starts << failureText(path(f));
        EXPECT_EQ(r.messages.size(), starts.isEmpty() ? 0 : 1) << r.messages.join('\n').toStdString();
        EXPECT_TRUE(starts.isEmpty() || std::any_of(starts.begin(), starts.end(), [&](const QString& s) {
                        return r.messages.value(0).startsWith(s);
                    }))
            << r.messages.value(0).toStdString();
        for (const QString& f : row.kept) EXPECT_EQ(readBytes(path(f)), "old " + f.toLatin1()) << f.toStdString();
        EXPECT_EQ(folderEntries(home()).join(u' ').toStdString(), entries.join(u' ').toStdString()) << "a temporary was left";
        EXPECT_EQ(digest(db), dbBefore);
        EXPECT_EQ(count(), rowsBefore);
        for (const QString& f : row.kept) QFile::remove(path(f));
    }
}

}  // namespace
}  // namespace sotrix::test
