// A file-size limit (ulimit -f) crossed by a save, a set, a compaction or an import: with
// the signals set as the program sets them first, the write fails like a full disk and
// the work ends in its own failure, in a child process that lives on.

#include "ChildProcess.h"
#include "ImportEngine.h"
#include "Signaux.h"
#include "TypeFichier.h"
#include "WorkspaceData.h"
#include "test_export_fixture.h"

#include <QDataStream>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <optional>

namespace sotrix::test {
namespace {

class FileSizeLimitTest : public ExportTest {
protected:
    // Runs work in a child under a file-size limit of `limit` bytes, with the signals set
    // as main sets them first. The messages it showed; nothing when it did not live on.
    std::optional<QStringList> underLimit(rlim_t limit, const std::function<void()>& work) {
        Child child([&](int fd) {
            ::signal(SIGXFSZ, SIG_DFL);
            ignoreLimiteTailleFichier();
            const rlimit r{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &r);
            work();
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << prompts->texts();
            sendAll(fd, bytes);
        });
        QStringList messages;
        QDataStream in(child.finish());
        in >> messages;
        return child.exitedCleanly() ? std::optional(messages) : std::nullopt;
    }
};

TEST_F(FileSizeLimitTest, AWritePastTheLimitEndsInTheFailureMessage) {
    seed();
    loadOptions();
    state().paramProjGps = 4326;
    state().paramProjCarto = 31370;
    // Enough points that SQLite writes pages before the commit, past its page cache.
    QByteArray gpx = "<gpx version=\"1.1\"><trk><name>Longue</name><trkseg>\n";
    for (int k = 0; k < 100000; ++k) gpx += "<trkpt lat=\"" + QByteArray::number(50 + k * 1e-5, 'f', 6) + "\" lon=\"4.5\"/>\n";
    const QString import = path(QStringLiteral("long.gpx"));
    writeBytes(import, gpx + "</trkseg></trk></gpx>\n");
    const QString db = path(QStringLiteral("sotrix.mdb"));
    const auto save = [this](int type, const char* name) {
        return [this, type, name] { run(type, path(QString::fromLatin1(name)), true, true, true, true, false); };
    };
    const struct {
        const char* name;
        rlim_t limit;
        std::function<void()> work;
        QStringList kept = {};  // files there before, with bytes of their own: the message names one
        QString start = {};     // how the message starts otherwise; "" for a silent failure
    } rows[] = {
        {"a GPX save", 1024, save(typefichier::kEnregistrerGpx, "x.gpx"), {QStringLiteral("x.gpx")}},
        {"a set", 1024, save(typefichier::kEnregistrerShapefile, "s.shp"), QStringLiteral("s_w.shp s_w.dbf s_tl.shp s_tl.dbf").split(u' ')},
        {"a compaction", rlim_t(QFileInfo(db).size() / 2), [] { compacteDb(); }},
        {"an import", rlim_t(QFileInfo(db).size()),
         [import] { state().nomFichier = import; state().typeFichier = typefichier::kOuvrirGpx; importeFichier(false); },
         {}, QStringLiteral("Une erreur est survenue lors de l'importation du fichier '") + import + "'.\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList named;
        for (const QString& f : row.kept) {
            writeBytes(path(f), "old " + f.toLatin1());
            named << failureText(path(f));
        }
        const QStringList entries = folderEntries(home());
        const QByteArray dbBefore = readBytes(db);
        prompts->clear();
        const std::optional<QStringList> messages = underLimit(row.limit, row.work);
        EXPECT_TRUE(messages) << "the limit ended the process";
        const QString message = messages.value_or(QStringList()).value(0);
        EXPECT_EQ(messages.value_or(QStringList()).size(), named.isEmpty() && row.start.isEmpty() ? 0 : 1) << message.toStdString();
        EXPECT_TRUE(row.start.isEmpty() || message.startsWith(row.start)) << message.toStdString();
        EXPECT_TRUE(named.isEmpty() || named.contains(message)) << message.toStdString();
        for (const QString& f : row.kept) EXPECT_EQ(readBytes(path(f)), "old " + f.toLatin1()) << f.toStdString();
        EXPECT_EQ(folderEntries(home()).join(u' ').toStdString(), entries.join(u' ').toStdString()) << "a temporary was left";
        EXPECT_TRUE(readBytes(db) == dbBefore) << "the workspace changed";
    }
}

}  // namespace
}  // namespace sotrix::test
