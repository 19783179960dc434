// The view of the map: zooms, the canvas set-up, the full redraw and the reference layer.

#include "frmAccueil.h"

#include "AppDir.h"
#include "Database.h"
#include "Divers.h"
#include "MapCanvas.h"
#include "MapDrawing.h"
#include "MapQueries.h"
#include "ReferenceFiles.h"
#include "ReferenceRenderer.h"
#include "State.h"
#include "viewmath.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QScopedValueRollback>

#include <sqlite3.h>

namespace sotrix {

namespace {
// The hourglass for the length of a redraw.
class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() {
        if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

DrawColours settingsColours() {
    const State& s = state();
    return {s.paramCouleur, s.paramCouleurSel};
}
}  // namespace

void frmAccueil::zoomGlobal() {
    DbGuard db;
    vueGlobale(*this, etenduePoints(*db, false), *this);
}

void frmAccueil::zoomSelect() {
    DbGuard db;
    vueSelection(*this, etenduePoints(*db, true), [&db] { return etenduePoints(*db, false); });
}

void frmAccueil::initPicture1() {
    const int w = Picture1_->width();
    const int h = Picture1_->height();
    if (w < 1 || h < 1) return;
    Picture1_->cls();
    const double f = state().facteurTaille;
    const CanvasScale sc = echelleVue(*this, w, h, f);
    Picture1_->setScale(sc.left, sc.top, sc.width, sc.height);
    Picture1_->setDrawWidth(drawWidthFor(h, f));
}

void frmAccueil::redraw() {
    // A redraw asked for while one runs (from a timer while the renderer is awaited) is
    // done by the running one, once more, when it has finished. Otherwise a redraw with
    // nothing changed since the picture on the screen was drawn returns at once.
    if (redrawing_) {
        redrawPending = true;
        return;
    }
    QScopedValueRollback<bool> running(redrawing_, true);
    bool again = false;
    do {
        redrawPending = false;
        redrawOnce(again);
        again = true;
    } while (redrawPending);
}

std::optional<EtatDessin> frmAccueil::etatDessin() {
    const QString path = databasePath();
    // Rows written by a transaction still open are seen by the redraw, not by the version.
    if (DbGuard::isOpen(path) && !sqlite3_get_autocommit(DbGuard()->handle())) return std::nullopt;
    const std::optional<VeilleBase::Version> base = veilleBase_.version(path);
    if (!base) return std::nullopt;
    const State& s = state();
    const QFileInfo couche(coucheRef);
    return EtatDessin{*this,
                      Picture1_->size(),
                      Picture1_->devicePixelRatioF(),
                      chkRef_->isChecked(),
                      chkTrace_->isChecked(),
                      chkWaypoint_->isChecked(),
                      s.facteurTaille,
                      s.paramCouleur,
                      s.paramCouleurSel,
                      *this,
                      renderer_.get(),
                      couche.exists() ? couche.size() : -1,
                      couche.exists() ? couche.lastModified().toMSecsSinceEpoch() : -1,
                      *base,
                      Picture1_->image().cacheKey()};
}

void frmAccueil::redrawOnce(bool again) {
    if (tailleVue == 0) zoomGlobal();
    // A canvas without pixels has nothing to draw; its next resize redraws.
    if (Picture1_->width() < 1 || Picture1_->height() < 1) return;
    std::optional<EtatDessin> etat = etatDessin();
    if (!again && etat && etat == dessine_) {
        emit redrawn();
        return;
    }
    dessine_.reset();
    Picture1_->drawingAtCurrentSize();
    if (tailleVue > 0) {
        Hourglass hourglass;
        initPicture1();
        if (chkRef_->isChecked()) drawShp();
        if (chkTrace_->isChecked()) afficheTraces();
        if (chkWaypoint_->isChecked()) afficheWaypoints();
    } else {
        Picture1_->cls();
    }
    if (etat) {
        // The drawing sets the symbol size from the view.
        etat->vue = *this;
        etat->image = Picture1_->image().cacheKey();
        dessine_ = etat;
    }
    emit redrawn();
}

void frmAccueil::afficheWaypoints() {
    DbGuard db;
    sotrix::afficheWaypoints(*db, *Picture1_, settingsColours(), tailleSymbole);
}

void frmAccueil::afficheTraces() {
    DbGuard db;
    sotrix::afficheTraces(*db, *Picture1_, settingsColours());
}

void frmAccueil::drawShp() {
    if (coucheRef.isEmpty() || tailleVue <= 0) return;
    const double left = Picture1_->scaleLeft();
    const double top = Picture1_->scaleTop();
    const double width = Picture1_->scaleWidth();
    const double height = Picture1_->scaleHeight();

    const QString imagePath = appPath(QString::fromLatin1(kFichierImageRef));
    // An image left by an earlier run must never stand for this one.
    QFile::remove(imagePath);
    if (renderer_) {
        try {
            renderer_->render(left, top + height, left + width, top, Picture1_->size(), imagePath);
        } catch (const std::exception&) {
            // Judged by the image below, like any other failure of the renderer.
        }
    }

    QImage image;
    if (fichierExiste(imagePath)) {
        // The renderer may write another format than its name says.
        QImageReader reader(imagePath);
        reader.setDecideFormatFromContent(true);
        image = reader.read();
    }
    if (!image.isNull()) {
        Picture1_->paintPicture(image, left, top, width, height);
        return;
    }

    coucheRef.clear();
    lblReference_->clear();
    if (state().paramSupInt) QFile::remove(appPath(QString::fromLatin1(kFichierMapfile)));
    prompter().message(QStringLiteral("Une erreur est survenue lors de l'affichage de la couche de référence."),
                       Icon::Exclamation);
}

void frmAccueil::chkRef_Click() {
    guarded([this] { redraw(); });
}

void frmAccueil::chkTrace_Click() {
    guarded([this] { redraw(); });
}

void frmAccueil::chkWaypoint_Click() {
    guarded([this] { redraw(); });
}

}  // namespace sotrix
