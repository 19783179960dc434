// What stands at a serial port's name and how the receiver behaves there: a transfer
// writes only to a terminal, a live receiver gives what it sent by the time limit, and a
// send may take its line time, while a port that takes nothing still fails.

#include "test_export_fixture.h"
#include "test_gps_fixture.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sotrix::test {
namespace {

const QString kSendFailed = QStringLiteral("Une erreur s'est produite lors du transfert vers le GPS.\n"
                                           "Vérifier que le gps est bien allumé et connecté au port COM1.");

class GpsPorts : public GpsTest {
protected:
    // `count` more waypoints, about 40 bytes of NMEA each.
    void seedWaypoints(int count) {
        DbGuard db;
        db->exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                                "insert into Points (Nom, X, Y, Lat, Lon, Trace) "
                                "select printf('W%04d', i), 149070, 169345, 50.835, 4.343, 0 from n"),
                 {count});
        state().nbWaypoints = count;
    }
};

enum class Port { Missing, File, Pipe, Live, AtLineSpeed, Blocked };

TEST_F(GpsPorts, TransfersWriteOnlyToReceiversAndEndWhenNothingMoves) {
    const auto up = GpsDirection::Upload, down = GpsDirection::Download;
    const struct {
        const char* name;
        GpsDirection direction;
        Port port;
        QString message;  // the last one
    } rows[] = {
        {"send to a name where nothing is", up, Port::Missing, kSendFailed},
        {"send to a plain file", up, Port::File, kSendFailed},
        {"send to a pipe", up, Port::Pipe, kSendFailed},
        {"download from a plain file", down, Port::File,
         QStringLiteral("Une erreur est survenue lors du téléchargement depuis le GPS.\nVérifiez que le GPS est connecté à "
                        "l'ordinateur et que le port de communication (série ou USB) spécifié dans les options de "
                        "l'application est correct.\nCannot open serial port '%1': ") +
             QString::fromLocal8Bit(std::strerror(ENOTTY))},
        {"live receiver past the time limit", down, Port::Live, QStringLiteral("Téléchargement terminé.")},
        {"send longer than the time limit at the line's speed", up, Port::AtLineSpeed, QStringLiteral("Transfert terminé.")},
        {"send larger than the line's buffer to a port that takes nothing", up, Port::Blocked, kSendFailed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        prompts->clear();
        {
            DbGuard db;
            db->exec(QStringLiteral("delete from Points"));
            db->exec(QStringLiteral("delete from Trace"));
        }
        seedWorkspace();
        const QString exchange = writeFile(QStringLiteral("gps.gpx"), "old exchange file");
        GpsLimits limits;
        limits.nmeaTimeoutMs = 1000;
        Pty pty;
        ASSERT_FALSE(pty.slave().isEmpty());
        int held = -1;
        QString device = pty.slave();
        switch (row.port) {
        case Port::Missing: device = path(QStringLiteral("ttyNOPE9")); break;
        case Port::File: device = writeFile(QStringLiteral("receiver.nmea"), nmeaLog()); break;
        case Port::Pipe:
            device = path(QStringLiteral("receiver.fifo"));
            ASSERT_EQ(::mkfifo(QFile::encodeName(device).constData(), 0644), 0);
            break;
        case Port::Live:  // one fix a second for longer than the limit: the silence never comes
            limits.nmeaTimeoutMs = 2500;
            pty.sendForever(1000, nmeaFix);
            break;
        case Port::AtLineSpeed:
            // 100 kB at 115200 baud: more than the limit's worth at the line's speed. The
            // pseudo-terminal lets the writer on in bursts of about 18 kB, 1.6 s apart.
            limits.nmeaTimeoutMs = 4000;
            receiver(3, 1, 8);
            seedWaypoints(2500);
            pty.drain(11520);
            break;
        case Port::Blocked:
            // 60 kB at 19200 baud: a minute for the whole send, 1.5 s for the first byte; the
            // line's output is suspended while the test holds it.
            limits.nmeaTimeoutMs = 1500;
            receiver(3, 1, 5);
            seedWaypoints(1500);
            held = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
            ASSERT_GE(held, 0);
            ASSERT_EQ(::tcflow(held, TCOOFF), 0);
            break;
        }
        setCom(1, device);
        const QStringList before = snapshot();
        QElapsedTimer run;
        run.start();
        if (row.direction == up) envoieGps(true, true, false, limits);
        else telechargeGps(true, true, true, limits);
        const qint64 took = run.elapsed();

        EXPECT_EQ(lastMessage(), QString(row.message).replace(QStringLiteral("%1"), device));
        EXPECT_FALSE(progressWindowShown());
        struct stat st {};
        switch (row.port) {
        case Port::Live: {
            DbGuard db;
            EXPECT_GE(db->scalar(QStringLiteral("select count(*) from Points where Trace <> 0")).toLongLong(), 2);
            EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from Points where Trace = 0")).toLongLong(), 0);
            break;
        }
        case Port::AtLineSpeed: EXPECT_EQ(pty.received().count("$GPWPL,"), 2501); break;
        case Port::Blocked:
            EXPECT_TRUE(pty.received().isEmpty());
            EXPECT_LT(took, limiteEnvoiMs(limits.nmeaTimeoutMs, 1500 * 39, 5));  // stopped before the send's limit
            ::close(held);
            break;
        default:  // nothing of the workspace, the exchange file or what stands at the name changed
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(readBytes(exchange), "old exchange file");
            EXPECT_EQ(::stat(QFile::encodeName(device).constData(), &st) == 0, row.port != Port::Missing);
            EXPECT_EQ(row.port == Port::File, S_ISREG(st.st_mode) && readBytes(device) == nmeaLog());
            EXPECT_EQ(row.port == Port::Pipe, S_ISFIFO(st.st_mode));
        }
        for (const char* name : {"receiver.nmea", "receiver.fifo", "gps.gpx", "out.log", "error.log"})
            QFile::remove(path(QString::fromLatin1(name)));
        receiver(3);
    }
}

}  // namespace
}  // namespace sotrix::test
