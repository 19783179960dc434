// Transfers that fail: silent receivers, missing devices refused before GPSBabel runs, no Garmin on USB, no GPSBabel,
// working files that cannot be replaced, unknown receiver types. GPSBabel's own texts
// reach the user and the workspace stays as it was.

#include "test_gps_fixture.h"

#include "GpsTransfer.h"
#include "State.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace sotrix::test {
namespace {

// Checks failed transfers in both directions. SetUp seeds the workspace and takes a snapshot; each
// test provokes one failure and then compares the last message and icon, and the snapshot must
// match the one from SetUp. Failures include a silent pseudo-terminal, a device path that does not
// exist, an empty PATH, a folder standing where a working file goes, and a receiver type out of
// range. Download failures start with kNoData and append GPSBabel's text after a newline. Upload
// failures start with kUploadHeader, with GPSBabel's text ending in a newline.
const QString kNoData = QStringLiteral(
    "Une erreur est survenue lors du téléchargement depuis le GPS.\nVérifiez que le GPS est connecté à l'ordinateur "
    "et que le port de communication (série ou USB) spécifié dans les options de l'application est correct.");
const QString kUploadHeader = QStringLiteral("Une erreur est survenue lors de l'envoi des données vers le GPS : \n");

// Scans every entry under /sys/bus/usb/devices and returns true at the first whose idVendor reads
// "091e". Entries without a readable idVendor are skipped, and a missing folder gives an empty
// list, so the result is false.
bool garminUsbAttached() {
    for (const QString& dev : QDir(QStringLiteral("/sys/bus/usb/devices")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile vendor(QStringLiteral("/sys/bus/usb/devices/") + dev + QStringLiteral("/idVendor"));
        if (vendor.open(QIODevice::ReadOnly) && vendor.readAll().trimmed() == "091e") return true;
    }
    return false;
}

class GpsErrors : public GpsTest {
protected:
    void SetUp() override {
        GpsTest::SetUp();
        seedWorkspace();
        // Taken after seeding, so before holds the rows every test compares against.
        before = snapshot();
    }
    QStringList before;
};

TEST_F(GpsErrors, SilentGarminShowsGpsbabelTextsWhileInputIsBlocked) {
    Pty& pty = receiverOn(1);
    // Receiver type 1 on port 1, where the pty never sends.
    receiver(1, 1, 3);

    QString modalName;
    bool visibleAfterClose = false;
    bool mainEnabledDuring = false;
    // Fires after 1000 ms inside the transfer's own event loop. If no modal is active then,
    // modalName stays empty and the first check fails. visibleAfterClose is expected true: close()
    // does not hide the window while the transfer runs.
    QTimer::singleShot(1000, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        modalName = modal->objectName();
        modal->close();
        visibleAfterClose = modal->isVisible();
        mainEnabledDuring = main.widget.isEnabled();
    });
    telechargeGps(true, true, true);

    EXPECT_EQ(modalName, QStringLiteral("frmProgress"));
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_TRUE(mainEnabledDuring);
    // GPSBabel's "Can't init" line ends with the device path, which is the pty's slave.
    EXPECT_EQ(lastMessage(), kNoData + QStringLiteral("\n[ERROR] GPS_Packet_Read: Timeout.  No data received.\n"
                                                      "GARMIN:Can't init ") +
                                 pty.slave());
    EXPECT_EQ(lastIcon(), Icon::Critical);
    EXPECT_EQ(snapshot(), before);
    // Progress stops at step 3 of the six a full download reaches.
    EXPECT_EQ(progress.values, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(progressWindowShown());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(main.widget.isEnabled());
    QApplication::processEvents();  // activation reaches the window asynchronously
    EXPECT_EQ(QApplication::activeWindow(), &main.widget);
}

TEST_F(GpsErrors, SilentMagellanInBothDirections) {
    // Port 2 gets a pty that never sends; the receiver is type 2 on port 2.
    receiverOn(2);
    receiver(2, 2, 4);
    telechargeGps(true, true, true);
    EXPECT_EQ(lastMessage(), kNoData + QStringLiteral("\nMAGPROTO: Read error"));
    EXPECT_EQ(lastIcon(), Icon::Critical);
    EXPECT_EQ(snapshot(), before);

    // A failed upload is not a save either.
    state().modifWaypoints = true;
    state().modifTraces = true;
    envoieGps(true, true, false);
    EXPECT_EQ(lastMessage(), kUploadHeader + QStringLiteral("MAGPROTO: Read error\n"));
    EXPECT_EQ(lastIcon(), Icon::Critical);
    EXPECT_FALSE(state().resultatOk);
    // The modification flags stay set, so nothing counts as saved.
    EXPECT_TRUE(state().modifWaypoints && state().modifTraces);
}

TEST_F(GpsErrors, GarminUsbWithNoDevice) {
    // With a real device attached GPSBabel would find it, and the expected texts would not hold.
    if (garminUsbAttached()) GTEST_SKIP() << "a Garmin USB receiver is attached";
    receiver(1, 9, 3);
    telechargeGps(true, true, true);
    EXPECT_EQ(lastMessage(), kNoData + QStringLiteral("\nFound no Garmin USB devices."));
    EXPECT_EQ(snapshot(), before);
    envoieGps(true, true, false);
    EXPECT_EQ(lastMessage(), kUploadHeader + QStringLiteral("Found no Garmin USB devices.\n"));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(GpsErrors, MissingDeviceForEachType) {
    const QString device = path(QStringLiteral("no such/ttyUSB0"));
    setCom(1, device);
    // The device is refused before GPSBabel runs, with the system's text of the error in
    // the user's language, as GPSBabel gives it.
    const QString expected = QStringLiteral("\nCannot open serial port '") + device + QStringLiteral("': ") +
                             QString::fromLocal8Bit(std::strerror(ENOENT));
    // Each receiver type 1 to 3 gets the same refusal. out.log is checked on every pass.
    for (int gps = 1; gps <= 3; ++gps) {
        receiver(gps, 1, 3);
        telechargeGps(true, true, true);
        EXPECT_EQ(lastMessage(), kNoData + expected) << gps;
        EXPECT_EQ(lastIcon(), Icon::Critical);
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.log"))));  // GPSBabel never ran
    }
}

TEST_F(GpsErrors, GpsbabelMissingFromPath) {
    const QByteArray savedPath = qgetenv("PATH");
    QTemporaryDir empty;
    // PATH holds only an empty temporary folder, so GPSBabel cannot be found. The real PATH is
    // restored before the checks below.
    qputenv("PATH", QFile::encodeName(empty.path()));
    receiverSending(3, nmeaLog());
    receiver(3, 3, 3);
    telechargeGps(true, true, true);
    const QString downloadText = lastMessage();
    receiver(1, 9, 3);
    envoieGps(true, true, false);
    const QString uploadText = lastMessage();
    qputenv("PATH", savedPath);

    EXPECT_EQ(downloadText, QStringLiteral("Une erreur s'est produite lors du téléchargement des données depuis le GPS.\n"
                                           "Vérifier que le gps est bien allumé et connecté au port COM3."));
    // The upload used port 9, and its text names USB where the download's text named COM3.
    EXPECT_EQ(uploadText, QStringLiteral("Une erreur s'est produite lors du transfert vers le GPS.\n"
                                         "Vérifier que le gps est bien allumé et connecté au port USB."));
    // front() is the download's prompt, the first one shown.
    EXPECT_EQ(prompts->prompts().front().icon, Icon::Exclamation);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(progressWindowShown());
}

TEST_F(GpsErrors, LogThatCannotBeReplacedStopsBeforeTheRun) {
    // A folder with content at error.log cannot be deleted, so the run stops before GPSBabel
    // starts.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("error.log/inside"))));
    receiverSending(1, nmeaLog());
    telechargeGps(true, true, true);
    EXPECT_EQ(lastMessage(), QStringLiteral("Impossible de créer/supprimer le fichier '") + path(QStringLiteral("error.log")) +
                                 QStringLiteral("'.\nVérifiez que ce fichier n'est pas en cours d'utilisation."));
    EXPECT_EQ(lastIcon(), Icon::Exclamation);
    // nomFichier is left holding the path that could not be replaced.
    EXPECT_EQ(state().nomFichier, path(QStringLiteral("error.log")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.log"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("gps.gpx"))));
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(progressWindowShown());

    // The same for an upload, and for an exchange file that cannot be replaced.
    prompts->clear();
    // The error.log folder is still in place, yet the upload's message names gps.gpx.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("gps.gpx/inside"))));
    envoieGps(true, true, false);
    EXPECT_EQ(lastMessage(), QStringLiteral("Impossible de créer/supprimer le fichier '") + path(QStringLiteral("gps.gpx")) +
                                 QStringLiteral("'.\nVérifiez que ce fichier n'est pas en cours d'utilisation."));
    // One prompt only, because the list was cleared before the upload.
    EXPECT_EQ(prompts->prompts().size(), 1u);
}

TEST_F(GpsErrors, UnknownReceiverTypeRunsNothingAndTheNextTransferWorks) {
    receiverSending(1, nmeaLog());
    // Types 0 and 4 lie outside the 1 to 3 that the other tests use.
    for (const int gps : {0, 4}) {
        receiver(gps, 1, 3);
        telechargeGps(true, true, true);
        EXPECT_EQ(lastMessage(), QStringLiteral("Type de Gps inconnu."));
        EXPECT_EQ(lastIcon(), Icon::Exclamation);
        EXPECT_FALSE(state().resultatOk);
        envoieGps(true, true, false);
        EXPECT_EQ(lastMessage(), QStringLiteral("Type de Gps inconnu."));
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.log"))));
        EXPECT_FALSE(progressWindowShown());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_EQ(snapshot(), before);
    // The pty from the start of this test still holds nmeaLog. Nothing ran earlier, so
    // sendWhenSetUp never saw the port set up and has not written yet.
    receiver(3, 1, 3);
    telechargeGps(true, true, true, shortSilence());
    EXPECT_EQ(lastMessage(), QStringLiteral("Téléchargement terminé."));
}

}  // namespace
}  // namespace sotrix::test
