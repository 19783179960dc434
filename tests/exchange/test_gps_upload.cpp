// "PC -> GPS" through the real GPSBabel, to NMEA receivers played by pseudo-terminals.

#include "test_gps_fixture.h"

#include "Database.h"
#include "GpsTransfer.h"
#include "State.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace sotrix::test {
namespace {

// Runs the shared GPS set-up and adds two checks: a conversion of the upload's exchange file by
// GPSBabel itself, and the common expectations on what a receiver got from a good upload.
class GpsUpload : public GpsTest {
protected:
    // What GPSBabel itself makes of the exchange file that the upload left.
    QByteArray gpsbabelNmea() {
        // The conversion is written beside the program's files and read back; gps.gpx must still
        // be there, so only a test whose settings keep it can compare against this.
        const QString out = path(QStringLiteral("expected.nmea"));
        QProcess p;
        p.start(QStringLiteral("gpsbabel"), {QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("-i"),
                                             QStringLiteral("gpx"), QStringLiteral("-f"), path(QStringLiteral("gps.gpx")),
                                             QStringLiteral("-o"), QStringLiteral("nmea"), QStringLiteral("-F"), out});
        // EXPECT rather than ASSERT: on a timeout or a missing output the test goes on and the
        // comparison gets an empty or partial result, which then fails on its own.
        EXPECT_TRUE(p.waitForFinished(30000));
        QFile f(out);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // The CAMP1 waypoint, the two RMC and two GGA sentences and a single closing message together
    // show waypoints and track both went out; counting catches sentences doubled or dropped.
    void expectNmeaOf(const QByteArray& written) {
        // GPSBabel ends its lines with a line feed only.
        EXPECT_TRUE(written.contains(nmea("GPWPL,5050.100,N,00420.580,E,CAMP1").chopped(2) + '\n'))
            << written.toStdString();
        // nmea() appends a two-byte line end, so the last two bytes are cut and a single line feed
        // is added back to match GPSBabel's output.
        EXPECT_EQ(written.count("$GPRMC,"), 2) << written.toStdString();
        EXPECT_EQ(written.count("$GPGGA,"), 2) << written.toStdString();
        EXPECT_EQ(lastMessage(), QStringLiteral("Transfert terminé."));
        EXPECT_EQ(lastIcon(), Icon::Information);
        // Exactly one prompt: the closing message, with no question or error before it.
        EXPECT_EQ(prompts->prompts().size(), 1u) << prompts->texts().join(u'\n').toStdString();
        // Five progress steps in order, each once, and the window is gone by the time the upload
        // returns.
        EXPECT_EQ(progress.values, (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_FALSE(progressWindowShown());
    }
};

// Runs twice with the two dirty flags swapped, so that neither value is overwritten by the upload.
TEST_F(GpsUpload, ReceiverGetsWhatGpsbabelMakesOfOurGpx) {
    seedWorkspace();
    // False for the last setting: the next test, with the default, expects gps.gpx removed, and
    // gpsbabelNmea needs it still present.
    receiver(3, 1, 3, false);
    for (const bool flags : {true, false}) {
        prompts->clear();
        progress.values.clear();
        state().modifWaypoints = flags;
        state().modifTraces = !flags;
        // A new pseudo-terminal on each pass; the earlier one stays open until the test ends.
        Pty& pty = receiverOn(1);
        pty.drain();
        envoieGps(true, true, false);
        const QByteArray written = pty.received();
        expectNmeaOf(written);
        // Byte-for-byte: the receiver gets exactly the lines GPSBabel makes of the same GPX,
        // nothing added or reordered.
        EXPECT_EQ(written, gpsbabelNmea());
        // An upload is not a save.
        EXPECT_EQ(state().modifWaypoints, flags);
        EXPECT_EQ(state().modifTraces, !flags);
    }
}

// With the default settings the exchange file and the two logs are removed once the send is over.
TEST_F(GpsUpload, PseudoTerminalReceivesTheSameLinesAndFilesAreCleanedUp) {
    seedWorkspace();
    Pty& pty = receiverOn(1);
    pty.drain();
    envoieGps(true, true, false);
    expectNmeaOf(pty.received());
    for (const char* name : {"gps.gpx", "out.log", "error.log"}) EXPECT_FALSE(QFile::exists(path(QString::fromLatin1(name)))) << name;
}

// Renaming Points makes the export fail before anything reaches the line.
TEST_F(GpsUpload, FailedExportEndsTheUploadWithItsOwnMessage) {
    seedWorkspace();
    {
        DbGuard db;
        db->exec(QStringLiteral("alter table Points rename to Hidden"));
    }
    Pty& pty = receiverOn(1);
    pty.drain();
    state().modifWaypoints = true;
    state().modifTraces = false;
    envoieGps(true, true, false);
    // The receiver gets nothing, the single prompt is an exclamation and resultatOk is false.
    EXPECT_TRUE(pty.received().isEmpty());
    ASSERT_EQ(prompts->prompts().size(), 1u) << prompts->texts().join(u'\n').toStdString();
    EXPECT_EQ(lastIcon(), Icon::Exclamation);
    EXPECT_FALSE(state().resultatOk);
    // The dirty flags keep the values set just above, and the progress bar never moves.
    EXPECT_TRUE(state().modifWaypoints);
    EXPECT_FALSE(state().modifTraces);
    // No exchange file or log is left, even though the upload stopped early.
    for (const char* name : {"gps.gpx", "out.log", "error.log"})
        EXPECT_FALSE(QFile::exists(path(QString::fromLatin1(name)))) << name;
    EXPECT_TRUE(progress.values.empty());
    EXPECT_FALSE(progressWindowShown());
}

// ECOLE is the only row with Selected set; the third argument true limits the send to it and the
// second false leaves the track out.
TEST_F(GpsUpload, SelectedOnlySendsTheSelection) {
    seedWorkspace();
    {
        DbGuard db;
        db->exec(QStringLiteral("insert into Points (Nom, X, Y, Lat, Lon, Trace, Selected) "
                                "values ('ECOLE', 1, 1, 50.85, 4.35, 0, 1)"));
    }
    Pty& pty = receiverOn(1);
    pty.drain();
    envoieGps(true, false, true);
    const QByteArray written = pty.received();
    // The name followed by the checksum star matches the whole name field, not a longer name that
    // starts with it.
    EXPECT_TRUE(written.contains(",ECOLE*"));
    EXPECT_FALSE(written.contains(",CAMP1*"));
    // No RMC sentence means no track point was sent.
    EXPECT_FALSE(written.contains("$GPRMC"));
}

}  // namespace
}  // namespace sotrix::test
