/*
 * Supplies the GPS tests' helpers: NMEA sentence builders, a recorder of progress-bar values, a
 * pseudo-terminal that plays a receiver, and the GpsTest fixture that wires them into the
 * program's state. A Pty owns a master descriptor and a background thread started by sendAfter,
 * sendWhenSetUp, sendForever or drain. stop() sets the flag the thread polls and joins it, and the
 * destructor stops before closing the descriptor. GpsTest keeps every Pty and every SOTRIX_COMn
 * variable it sets, and TearDown removes them before the base workspace teardown.
 */
#include "test_gps_fixture.h"

#include "Database.h"
#include "State.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QProgressBar>

#include <algorithm>
#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace sotrix::test {

// The checksum XORs every byte of the body, the text between '$' and '*', and is written as two
// uppercase hex digits. A body "A" (0x41) gives "$A*41\r\n", and a sum of 0x0d is padded to "0D".
QByteArray nmea(const QByteArray& body) {
    unsigned char sum = 0;
    for (const char c : body) sum ^= static_cast<unsigned char>(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// Two waypoints, then two fixes, each given as a GGA and an RMC sentence, at 10:15:00 and
// 10:15:10.
QByteArray nmeaLog() {
    return nmea("GPWPL,5050.123,N,00420.568,E,CAMP1") + nmea("GPWPL,5051.000,N,00421.000,E,ECOLE") +
           nmea("GPGGA,101500,5050.100,N,00420.500,E,1,08,1.0,100.0,M,47.0,M,,") +
           nmea("GPRMC,101500,A,5050.100,N,00420.500,E,0.0,0.0,150304,,") +
           nmea("GPGGA,101510,5050.200,N,00420.600,E,1,08,1.0,101.0,M,47.0,M,,") +
           nmea("GPRMC,101510,A,5050.200,N,00420.600,E,0.0,0.0,150304,,");
}

// The seconds are n modulo 60, padded to two digits: n = 7 gives 101507 and n = 65 gives 101505.
QByteArray nmeaFix(int n) {
    const QByteArray time = "1015" + QByteArray::number(n % 60).rightJustified(2, '0');
    return nmea("GPRMC," + time + ",A,5050.100,N,00420.500,E,0.0,0.0,150304,,") +
           nmea("GPGGA," + time + ",5050.100,N,00420.500,E,1,08,1.0,100.0,M,47.0,M,,");
}

RecordingMainView::RecordingMainView() {
    widget.setObjectName(QStringLiteral("frmAccueil"));
    widget.resize(300, 200);
}

// Installed on the application, the filter sees the events of every object.
ProgressRecorder::ProgressRecorder() { qApp->installEventFilter(this); }
ProgressRecorder::~ProgressRecorder() { qApp->removeEventFilter(this); }

bool ProgressRecorder::eventFilter(QObject* watched, QEvent* event) {
    // On each show of a window named frmProgress that has a bar named "progress", the window is
    // counted and valueChanged is connected, so values collects every value set. Showing the same
    // window twice connects it twice. The filter returns false so the event still proceeds.
    if (event->type() == QEvent::Show && watched->objectName() == QStringLiteral("frmProgress")) {
        if (auto* bar = watched->findChild<QProgressBar*>(QStringLiteral("progress"))) {
            ++windowsShown;
            QObject::connect(bar, &QProgressBar::valueChanged, this, [this](int v) { values.push_back(v); });
        }
    }
    return false;
}

Pty::Pty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
        slave_ = QString::fromLocal8Bit(::ptsname(master_));
}

Pty::~Pty() {
    stop();
    if (master_ >= 0) ::close(master_);
}

void Pty::stop() {
    stop_ = true;
    // Every thread loop reads stop_, and join waits for the loop to exit.
    if (thread_.joinable()) thread_.join();
}

void Pty::write(const QByteArray& data) {
    // Once stop_ is set, data is dropped. The write's result is ignored, and a partial write is
    // not retried.
    if (!stop_) {
        [[maybe_unused]] auto n = ::write(master_, data.constData(), size_t(data.size()));
    }
}

qint64 Pty::readSome(int waitMs, qint64 most) {
    char buffer[4096];
    pollfd p{master_, POLLIN, 0};
    // Returns 0 on timeout or poll error. Otherwise it reads at most min(most, 4096) bytes and
    // returns read's result.
    if (::poll(&p, 1, waitMs) <= 0 || !(p.revents & POLLIN)) return 0;
    const ssize_t n = ::read(master_, buffer, size_t(std::min<qint64>(most, sizeof buffer)));
    if (n > 0) received_.append(buffer, n);
    return n;
}

void Pty::sendAfter(int delayMs, QByteArray data) {
    thread_ = std::thread([this, delayMs, data] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        write(data);
    });
}

void Pty::sendWhenSetUp(QByteArray data) {
    // Writes nothing until tcgetattr succeeds on the master and shows canonical mode turned off,
    // so the data goes out only once the program has set the port up. If stop_ is set first, write
    // drops the data.
    thread_ = std::thread([this, data] {
        // The master reads the slave's settings.
        termios tio{};
        while (!stop_ && (::tcgetattr(master_, &tio) != 0 || (tio.c_lflag & ICANON)))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        write(data);
    });
}

void Pty::sendForever(int periodMs, std::function<QByteArray(int)> fix) {
    thread_ = std::thread([this, periodMs, fix = std::move(fix)] {
        for (int n = 0; !stop_; ++n) {
            write(fix(n));
            // Sleeping in 10 ms slices lets stop() end the loop within about 10 ms instead of a
            // whole period.
            for (int waited = 0; waited < periodMs && !stop_; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

void Pty::drain(int bytesPerSecond) {
    thread_ = std::thread([this, bytesPerSecond] {
        const auto start = std::chrono::steady_clock::now();
        while (!stop_) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            // room is the allowed total so far minus what was already received. At 1200 bytes per
            // second, after 500 ms it is 600 minus received_.size(). A rate of 0 or less reads up
            // to 4096 bytes a turn with no limit.
            const qint64 room = bytesPerSecond > 0 ? ms.count() * bytesPerSecond / 1000 - received_.size() : 4096;
            if (room <= 0 || readSome(20, room) <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

QByteArray Pty::received() {
    stop();
    // After the thread has stopped, whatever is still buffered is collected without waiting.
    while (readSome(0, 4096) > 0) {}
    return received_;
}

void GpsTest::SetUp() {
    WorkspaceTest::SetUp();
    loadOptions();
    // Every test sees the recording view as the main view, shown on screen.
    state().mainView = &main;
    main.widget.show();
    receiver(3);
}

void GpsTest::TearDown() {
    // Clearing destroys each Pty, which joins its thread before the environment and the state go
    // away.
    receivers_.clear();
    for (const QString& var : comVars_) qunsetenv(var.toLatin1().constData());
    state().mainView = nullptr;
    WorkspaceTest::TearDown();
}

void GpsTest::receiver(int gps, int port, int vitesse, bool supInt) {
    State& s = state();
    s.paramGps = gps;
    s.paramPort = port;
    s.paramVitesse = vitesse;
    s.paramSupInt = supInt;
}

void GpsTest::setCom(int port, const QString& device) {
    const QString var = QStringLiteral("SOTRIX_COM") + QString::number(port);
    // Port 1 sets SOTRIX_COM1. The name is recorded for TearDown even if it was set before.
    qputenv(var.toLatin1().constData(), QFile::encodeName(device));
    comVars_ << var;
}

Pty& GpsTest::receiverOn(int port) {
    // The unique_ptr keeps the Pty at a fixed address as the vector grows, so the returned
    // reference stays valid.
    Pty& pty = *receivers_.emplace_back(std::make_unique<Pty>());
    EXPECT_FALSE(pty.slave().isEmpty());
    setCom(port, pty.slave());
    return pty;
}

Pty& GpsTest::receiverSending(int port, const QByteArray& content) {
    Pty& pty = receiverOn(port);
    pty.sendWhenSetUp(content);
    return pty;
}

GpsLimits GpsTest::shortSilence() {
    GpsLimits limits;
    limits.nmeaSilenceMs = 1000;
    return limits;
}

QString GpsTest::writeFile(const QString& name, const QByteArray& data) {
    // Relative names go under the test folder, while absolute names are used as given.
    const QString file = QDir::isAbsolutePath(name) ? name : path(name);
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    return file;
}

void GpsTest::seedWorkspace() {
    DbGuard db;
    db->exec(QStringLiteral("insert into Points (Nom, X, Y, Lat, Lon, Altitude, Date, Description, Trace) "
                            "values ('CAMP1', 149070.5, 169345.2, 50.835, 4.343, 100.0, '2004-03-15 10:00:00', 'base', 0)"));
    db->exec(QStringLiteral("insert into Trace (Id_trace, Nom, Nb) values (7, 'T1', 2)"));
    db->exec(QStringLiteral("insert into Points (Nom, X, Y, Lat, Lon, Altitude, Date, Trace, Num_trace) values "
                            "('', 149100, 169400, 50.836, 4.344, 110.0, '2004-03-15 10:15:00', 7, 1), "
                            "('', 149200, 169500, 50.837, 4.345, 120.0, '2004-03-15 10:16:00', 7, 2)"));
    State& s = state();
    s.nbWaypoints = 1;
    s.nbTraces = 1;
}

QStringList GpsTest::snapshot() {
    QStringList rows;
    DbGuard db;
    // Each row's fields are joined with '|', and ordering by id keeps the comparisons stable.
    for (const QString& sql : {QStringLiteral("select * from Points order by Id_point"),
                               QStringLiteral("select * from Trace order by Id_trace")}) {
        Cursor c = db->query(sql);
        while (c.next()) {
            QStringList fields;
            for (int i = 0; i < c.columnCount(); ++i) fields << c.value(i).toString();
            rows << fields.join(u'|');
        }
    }
    return rows;
}

// Empty when nothing was shown.
QString GpsTest::lastMessage() const { return prompts->prompts().empty() ? QString() : prompts->prompts().back().text; }

Icon GpsTest::lastIcon() const { return prompts->prompts().empty() ? Icon::None : prompts->prompts().back().icon; }

bool GpsTest::progressWindowShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("frmProgress") && w->isVisible()) return true;
    return false;
}

}  // namespace sotrix::test
