// "GPS -> PC" through the real GPSBabel, with NMEA receivers played by pseudo-terminals.

#include "test_gps_fixture.h"

#include "AppDir.h"
#include "Database.h"
#include "GpsTransfer.h"
#include "State.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace sotrix::test {
namespace {

// Drives a download from a receiver into the workspace. Each test points a COM port at a
// pseudo-terminal that plays NMEA sentences, calls telechargeGps, then checks the database, the
// messages shown and the working files. expectLogImported is the shared check after nmeaLog is
// received: two waypoints, one trace of two points, a single information message, six progress
// steps and the main view refreshed last. The tests differ in where the port and program folder
// live, how long the receiver stays silent, and what the stream contains.
class GpsDownload : public GpsTest {
protected:
    // The rows that the NMEA log gives, and the end of a successful download.
    void expectLogImported() {
        DbGuard db;
        // Waypoints are the Points rows with Trace 0, sorted by name so CAMP1 comes before ECOLE.
        // The expected latitude 50.835383333 is 50 + 50.123/60, and the longitude 4.3428 is 4 +
        // 20.568/60, both from the log's first GPWPL sentence.
        Cursor w = db->query(QStringLiteral("select Nom, Lat, Lon, Description from Points where Trace = 0 order by Nom"));
        ASSERT_TRUE(w.next());
        EXPECT_EQ(w.value(QStringLiteral("Nom")).toString(), QStringLiteral("CAMP1"));
        EXPECT_NEAR(w.value(QStringLiteral("Lat")).toDouble(), 50.835383333, 1e-9);
        EXPECT_NEAR(w.value(QStringLiteral("Lon")).toDouble(), 4.3428, 1e-9);
        // The seeded CAMP1 had the description 'base', so finding the name here shows the row was
        // replaced rather than kept.
        EXPECT_EQ(w.value(QStringLiteral("Description")).toString(), QStringLiteral("CAMP1"));
        ASSERT_TRUE(w.next());
        EXPECT_EQ(w.value(QStringLiteral("Nom")).toString(), QStringLiteral("ECOLE"));
        // Only two waypoints remain, so the seeded CAMP1 was not kept beside the downloaded one.
        EXPECT_FALSE(w.next());

        Cursor t = db->query(QStringLiteral("select Id_trace, Nom, Nb from Trace"));
        ASSERT_TRUE(t.next());
        // The trace is named after its own Id_trace. Nb 2 matches the log's two fix times, 101500
        // and 101510.
        EXPECT_EQ(t.value(QStringLiteral("Nom")).toString(), t.value(QStringLiteral("Id_trace")).toString());
        EXPECT_EQ(t.value(QStringLiteral("Nb")).toLongLong(), 2);
        EXPECT_FALSE(t.next());

        EXPECT_EQ(lastMessage(), QStringLiteral("Téléchargement terminé."));
        EXPECT_EQ(lastIcon(), Icon::Information);
        // One prompt only: no warning came before the final message.
        EXPECT_EQ(prompts->prompts().size(), 1u) << prompts->texts().join(u'\n').toStdString();
        EXPECT_EQ(progress.values, (std::vector<int>{1, 2, 3, 4, 5, 6}));
        ASSERT_GE(main.calls.size(), 3);
        // The size check above keeps mid from running on fewer than three calls. The last three
        // calls must come in this order.
        EXPECT_EQ(main.calls.mid(main.calls.size() - 3),
                  (QStringList{QStringLiteral("majListes"), QStringLiteral("zoomGlobal"), QStringLiteral("redraw")}));
        EXPECT_TRUE(state().resultatOk);
        EXPECT_TRUE(state().modifWaypoints && state().modifTraces);
        EXPECT_FALSE(progressWindowShown());
    }
};

TEST_F(GpsDownload, NmeaLogFileReplacesTheWorkspaceAndCleansUp) {
    // The workspace is seeded first so that the checks below prove the download replaced it.
    seedWorkspace();
    receiverSending(1, nmeaLog());
    telechargeGps(true, true, true, shortSilence());
    expectLogImported();
    // In the default folder the three working files are removed after a successful run.
    for (const char* name : {"gps.gpx", "out.log", "error.log"}) EXPECT_FALSE(QFile::exists(path(QString::fromLatin1(name)))) << name;
}

TEST_F(GpsDownload, ProgramFolderWithBlanksAccentsQuotesAndDollar) {
    // The working files stay when the settings keep them; paths reach GPSBabel intact.
    const QString odd = path(QStringLiteral("l'été $HOME dossier"));
    ASSERT_TRUE(QDir().mkpath(odd));
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("sotrix.mdb")), odd + QStringLiteral("/sotrix.mdb")));
    // SOTRIX_HOME moves the program folder to odd, and resetAppDir makes the program read it
    // again. The database was copied there first so a workspace exists.
    qputenv("SOTRIX_HOME", QFile::encodeName(odd));
    resetAppDir();
    // paramSupInt is false here, the setting under which the working files are expected to stay.
    receiver(3, 1, 3, false);
    const QString port = odd + QStringLiteral("/réception l'1");
    // The port is a symlink to the slave, and its name also holds a blank, an accent and a quote,
    // so the device path must reach GPSBabel intact.
    ASSERT_TRUE(QFile::link(receiverSending(1, nmeaLog()).slave(), port));
    setCom(1, port);

    telechargeGps(true, true, true, shortSilence());
    expectLogImported();
    for (const char* name : {"gps.gpx", "out.log", "error.log"})
        EXPECT_TRUE(QFile::exists(odd + u'/' + QString::fromLatin1(name))) << name;
    // An empty error.log means GPSBabel reported nothing.
    EXPECT_EQ(QFile(odd + QStringLiteral("/error.log")).size(), 0);
}

TEST_F(GpsDownload, PseudoTerminalEndsAfterThreeSecondsOfSilence) {
    Pty& pty = receiverOn(1);
    QElapsedTimer clock;
    clock.start();
    pty.sendAfter(300, nmeaLog());
    // Without shortSilence the default silence limit applies. The data arrives after 300 ms, and
    // the download ends only once the stream has been quiet.
    telechargeGps(true, true, true);
    const qint64 elapsed = clock.elapsed();
    expectLogImported();
    // At least 3000 ms shows the end came from silence, not from the end of the data. The upper
    // bound catches a run that never stops.
    EXPECT_GE(elapsed, 3000);
    EXPECT_LT(elapsed, 10000);
}

TEST_F(GpsDownload, EmptyReceiverKeepsTheWorkspace) {
    // GPSBabel writes a GPX without any data from a port that stays silent.
    seedWorkspace();
    const QStringList before = snapshot();
    // Empty content: the pty never writes anything.
    receiverSending(1, {});
    telechargeGps(true, true, true, shortSilence());
    EXPECT_EQ(lastMessage(),
              QStringLiteral("Une erreur est survenue lors du téléchargement depuis le GPS.\nVérifiez que le GPS est "
                             "connecté à l'ordinateur et que le port de communication (série ou USB) spécifié dans les "
                             "options de l'application est correct."));
    EXPECT_EQ(lastIcon(), Icon::Critical);
    EXPECT_EQ(prompts->prompts().size(), 1u);
    EXPECT_EQ(snapshot(), before);
    // After a failure the main view is not refreshed at all.
    EXPECT_TRUE(main.calls.isEmpty());
}

TEST_F(GpsDownload, RefusedImportKeepsTheWorkspaceAndTheExchangeFile) {
    seedWorkspace();
    const QStringList before = snapshot();
    // The stream holds two waypoints with the same name, which the import refuses.
    receiverSending(1, nmea("GPWPL,5050.123,N,00420.568,E,CAMP1") + nmea("GPWPL,5051.000,N,00421.000,E,CAMP1"));
    telechargeGps(true, true, true, shortSilence());
    ASSERT_EQ(prompts->prompts().size(), 1u) << prompts->texts().join(u'\n').toStdString();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Plusieurs waypoints ont le même nom : CAMP1 (2X)")));
    EXPECT_EQ(snapshot(), before);
    // The exchange file stays on disk after the refusal.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("gps.gpx"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("error.log"))));
}

TEST_F(GpsDownload, DiagnosticsAfterAnImportAreListed) {
    // A sentence with a wrong checksum is skipped by GPSBabel with a warning.
    receiverSending(1, nmea("GPWPL,5050.123,N,00420.568,E,CAMP1") + "$GPWPL,5051.000,N,00421.000,E,ECOLE*00\r\n");
    telechargeGps(true, false, false, shortSilence());
    EXPECT_EQ(lastMessage(), QStringLiteral("Une erreur est survenue lors du téléchargement des données depuis le GPS : \n"
                                            "Invalid NMEA checksum.  Computed 0x0d but found 0x00.  Ignoring sentence.\n"));
    EXPECT_EQ(lastIcon(), Icon::Critical);
    EXPECT_FALSE(state().resultatOk);
    DbGuard db;
    // The valid sentence was still imported, even though resultatOk is false.
    EXPECT_EQ(db->scalar(QStringLiteral("select group_concat(Nom) from Points")).toString(), QStringLiteral("CAMP1"));
    EXPECT_EQ(progress.values, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Unlike the refused import, this run still removes gps.gpx.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("gps.gpx"))));
}

}  // namespace
}  // namespace sotrix::test
