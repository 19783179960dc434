// File > Open on a real screen. The windows closed before the import, answered as a user
// answers them, must be gone from the screen while it runs, under the wait cursor.

#include "Database.h"
#include "FileDialogs.h"
#include "FileMenu.h"
#include "ScreenTest.h"
#include "State.h"
#include "TypeFichier.h"
#include "frmAccueil.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <vector>

namespace sotrix::test {
namespace {

// The screen as the X server shows it (the root window).
QImage ecran(const QRect& r) {
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// How many pixels of a differ in b.
int ecarts(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// At each refresh of the lists once a window was answered (the last one is the import's):
// the screen over the main window, the main window's own picture and the cursor.
class AccueilFilme final : public frmAccueil {
public:
    bool filme = false;
    QImage vu, attendu;
    Qt::CursorShape curseur = Qt::ArrowCursor;
    void majListes() override {
        if (filme) {
            vu = ecran(QRect(mapToGlobal(QPoint(0, 0)), size()));
            attendu = grab().toImage().convertToFormat(QImage::Format_RGB32);
            curseur = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        }
        frmAccueil::majListes();
    }
};

// A window answered: where it stood on the main window, and the screen there while shown.
struct Ferme { const char* nom; QRect zone; QImage vu; };

TEST_F(ScreenTest, TheWindowsClosedBeforeAnImportAreGoneFromTheScreenWhileItRuns) {
    struct Case {
        const char* file;
        int type;
        QByteArray content;  // the second one asks first, and tells the file's system after the dialog
    };
    const Case cases[] = {
        {"points.gpx", typefichier::kOuvrirGpx,
         "<gpx version=\"1.0\"><wpt lat=\"50.85\" lon=\"4.35\"><name>Gare</name></wpt>"
         "<wpt lat=\"50.5\" lon=\"4.25\"><name>Pont</name></wpt></gpx>\n"},
        {"points.csv", typefichier::kOuvrirG7ToWin,
         "G7ToWin\r\nDatum:,WGS 84\r\n\r\n\r\nW,Gare,50.85,4.35,,,,,,,,,,,1\r\nW,Pont,50.5,4.25,,,,,,,,,,,1\r\n"},
        // through the field-mapping dialog, whose "Ouvrir" runs the import
        {"colonnes.csv", typefichier::kOuvrirCsvPointVirgule,
         "Nom;X;Y\r\nGare;150000;170000\r\nPont;160000;160000\r\n"},
    };
    loadOptions();
    state().prompter = std::make_shared<QtPrompter>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = path(QString::fromLatin1(c.file));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(c.content) == c.content.size() && f.flush());
        state().positionFiltre[QString::fromUtf16(kDialogueAccueil)] = c.type;
        AccueilFilme window;
        window.setGeometry(80, 80, 1100, 850);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_EQ(connecteMenuFichier(&window), 3);
        const QRect principale(window.mapToGlobal(QPoint(0, 0)), window.size());

        // Each window, once the screen shows it, is answered with Enter; in the file
        // dialog the file's path is typed first.
        std::vector<Ferme> fermes;
        QTimer regard;
        QObject::connect(&regard, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->windowHandle() || !w->windowHandle()->isExposed() ||
                ecarts(ecran(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())),
                       w->grab().toImage().convertToFormat(QImage::Format_RGB32)) > 100)
                return;
            const QRect zone = w->frameGeometry() & principale;
            fermes.push_back({w->metaObject()->className(), zone.translated(-principale.topLeft()), ecran(zone)});
            window.filme = true;
            if (auto* dlg = qobject_cast<QFileDialog*>(w)) {
                w = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QTest::keyClicks(w, file);
            }
            QTest::keyClick(w, Qt::Key_Return);
        });
        regard.start(50);
        window.findChild<QAction*>(QStringLiteral("fichierOuvrir"))->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isEnabled() && !QApplication::activeModalWidget(); }, 30000));

        ASSERT_FALSE(window.vu.isNull()) << "the import ran after the windows were seen";
        EXPECT_EQ(DbGuard()->scalar(QStringLiteral("select count(*) from Points")).toInt(), 2);
        EXPECT_EQ(window.curseur, Qt::WaitCursor);
        // Each window looked unlike the main window under it, and the screen shows the
        // main window there.
        for (const Ferme& ferme : fermes) {
            SCOPED_TRACE(ferme.nom);
            const QImage sous = window.attendu.copy(ferme.zone);
            EXPECT_GT(ecarts(ferme.vu, sous), ferme.zone.width() * ferme.zone.height() / 10);
            EXPECT_EQ(ecarts(window.vu.copy(ferme.zone), sous), 0);
        }
    }
}

}  // namespace
}  // namespace sotrix::test
