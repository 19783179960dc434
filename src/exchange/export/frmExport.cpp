/*
 * Builds and drives the export options dialog. The user picks a destination and format with the
 * file button and ticks what to save; the save button checks the choices and hands them to a
 * runner, exporteFichier by default. The chosen name, format, last folder and projection live in
 * the shared State, which the runner reads, and whose resultatOk decides whether the form reports
 * success and closes. Every button handler runs inside runCommand.
 */
#include "frmExport.h"

#include "CommandGuard.h"
#include "Divers.h"
#include "EntreeBouton.h"
#include "ExportEngine.h"
#include "FileDialogs.h"
#include "MainView.h"
#include "Prompter.h"
#include "ShapefileSet.h"
#include "State.h"
#include "TypeFichier.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sotrix {

namespace {

const QString kTitreEnregistrer = QStringLiteral("Enregistrer");
const QStringList kFiltresEnregistrer{QStringLiteral("Shapefile (*.shp)"), QStringLiteral("GPX (*.gpx)"),
                                      QStringLiteral("CSV : séparateur point virgule (*.csv)")};

// Sets the object name and returns the same widget, so creating, naming and placing a widget fit
// in one expression.
template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

// A name typed without any suffix gets the one of its format.
QString avecSuffixeFormat(const QString& path, int type) {
    switch (type) {
    case typefichier::kEnregistrerShapefile: return avecSuffixe(path, QStringLiteral("shp"));
    case typefichier::kEnregistrerGpx: return avecSuffixe(path, QStringLiteral("gpx"));
    case typefichier::kEnregistrerCsv: return avecSuffixe(path, QStringLiteral("csv"));
    default: return path;
    }
}

// A shapefile set is in the way when any of its four files exists; the chosen name
// itself is never written.
bool existeDeja(const QString& path, int type) {
    if (type != typefichier::kEnregistrerShapefile) return fichierExiste(path);
    const QStringList shp = shapefileSetShpPaths(path);
    return std::any_of(shp.begin(), shp.end(), [](const QString& p) { return fichierExiste(p); });
}

// Reached only after cmdEnregistrer_Click has refused the case with neither ticked, so the last
// branch means tracks alone.
QString succes(bool waypoints, bool tracks) {
    if (waypoints && tracks) return QStringLiteral("Les Waypoints et les Traces ont bien été enregistrés.");
    if (waypoints) return QStringLiteral("Les Waypoints ont bien été enregistrés.");
    return QStringLiteral("Les Traces ont bien été enregistrées.");
}

void refuse(const QString& text) { prompter().message(text, Icon::Exclamation); }

}  // namespace

frmExport::frmExport(ExportRunner runner) : runner_(std::move(runner)) {
    // A runner passed in replaces the export itself; an empty one falls back to exporteFichier.
    if (!runner_)
        runner_ = [](bool w, bool t, bool lines, bool points, bool sel) { exporteFichier(w, t, lines, points, sel); };
    // buildUi() must run before Form_Load(), which sets the widgets it creates.
    buildUi();
    Form_Load();
}

void frmExport::buildUi() {
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Options de l'enregistrement"));
    auto* outer = new QVBoxLayout(this);

    auto* file = new QHBoxLayout;
    file->addWidget(named(new QLabel(QStringLiteral("Fichier :"), this), "Label2"));
    txtFichier_ = named(new QLineEdit(this), "txtFichier");
    txtFichier_->setReadOnly(true);
    txtFichier_->setMinimumWidth(320);
    file->addWidget(txtFichier_, 1);
    auto* cmdFichier = named(new QPushButton(QStringLiteral("..."), this), "cmdFichier");
    entreePresse(cmdFichier);
    file->addWidget(cmdFichier);
    // The path is only shown: the form starts where it is chosen.
    cmdFichier->setFocus();
    outer->addLayout(file);

    outer->addWidget(named(new QLabel(QStringLiteral("Options de l'enregistrement :"), this), "Label1"));
    const auto box = [this](const char* name, const QString& caption) { return named(new QCheckBox(caption, this), name); };
    chkWaypoints_ = box("chkWaypoints", QStringLiteral("Enregistrer les Waypoints"));
    chkTraces_ = box("chkTraces", QStringLiteral("Enregistrer les Traces"));
    chkTracesLigne_ = box("chkTracesLigne", QStringLiteral("Enregistrer les Traces sous la forme de lignes/polygones"));
    chkTracesPoint_ =
        box("chkTracesPoint", QStringLiteral("Enregistrer les Traces sous la forme d'une succession de points"));
    chkSelect_ = box("chkSelect", QStringLiteral("Limiter l'enregistrement aux élements sélectionnés"));
    auto* options = new QGridLayout;
    // Column 0 stays empty so the two shape boxes in column 1 sit indented under chkTraces_.
    options->setColumnMinimumWidth(0, 20);
    options->addWidget(chkWaypoints_, 0, 0, 1, 2);
    options->addWidget(chkTraces_, 1, 0, 1, 2);
    options->addWidget(chkTracesLigne_, 2, 1);
    options->addWidget(chkTracesPoint_, 3, 1);
    options->addWidget(chkSelect_, 4, 0, 1, 2);
    outer->addLayout(options);

    auto* projection = new QHBoxLayout;
    projection->addWidget(named(new QLabel(QStringLiteral("Système de projection :"), this), "Label3"));
    optGps_ = named(new QRadioButton(QStringLiteral("GPS"), this), "optGps");
    optAffichage_ = named(new QRadioButton(QStringLiteral("Affichage"), this), "optAffichage");
    // The group makes the two projection buttons exclusive; it is parented to the form.
    auto* group = new QButtonGroup(this);
    group->addButton(optGps_);
    group->addButton(optAffichage_);
    projection->addWidget(optGps_);
    projection->addWidget(optAffichage_);
    projection->addStretch(1);
    outer->addLayout(projection);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cmdEnregistrer = named(new QPushButton(QStringLiteral("Enregistrer"), this), "cmdEnregistrer");
    auto* cmAnnuler = named(new QPushButton(QStringLiteral("Annuler"), this), "cmAnnuler");
    cmdEnregistrer->setDefault(true);
    entreePresse(cmAnnuler);
    buttons->addWidget(cmdEnregistrer);
    buttons->addWidget(cmAnnuler);
    outer->addLayout(buttons);

    // Wraps a member handler so that it runs through runCommand; handler and self are copied into
    // the returned lambda, which the connection keeps.
    const auto guarded = [](void (frmExport::*handler)(), frmExport* self) {
        return [handler, self] { runCommand([&] { (self->*handler)(); }); };
    };
    connect(cmdFichier, &QPushButton::clicked, this, guarded(&frmExport::cmdFichier_Click, this));
    connect(chkTraces_, &QCheckBox::clicked, this, guarded(&frmExport::chkTraces_Click, this));
    connect(cmdEnregistrer, &QPushButton::clicked, this, guarded(&frmExport::cmdEnregistrer_Click, this));
    connect(cmAnnuler, &QPushButton::clicked, this, guarded(&frmExport::cmAnnuler_Click, this));
}

void frmExport::Form_Load() {
    const State& s = state();
    chkWaypoints_->setChecked(true);
    chkTraces_->setChecked(true);
    // Both shape boxes stay off until a format is chosen; formesTraces() enables them only for a
    // shapefile.
    for (QCheckBox* shape : {chkTracesPoint_, chkTracesLigne_}) {
        shape->setChecked(false);
        shape->setEnabled(false);
    }
    chkSelect_->setChecked(false);
    // Restricting to the selection is offered only when a trace or a waypoint is selected.
    chkSelect_->setEnabled(s.nbTracesSel > 0 || s.nbWaypointsSel > 0);
    optAffichage_->setChecked(true);
}

void frmExport::formesTraces() {
    // For a shapefile with traces ticked, lines are ticked and both boxes enabled while points are
    // cleared; for GPX or CSV, or with traces unticked, both are cleared and disabled.
    const bool shapes = state().typeFichier == typefichier::kEnregistrerShapefile && chkTraces_->isChecked();
    chkTracesLigne_->setChecked(shapes);
    chkTracesLigne_->setEnabled(shapes);
    chkTracesPoint_->setChecked(false);
    chkTracesPoint_->setEnabled(shapes);
}

void frmExport::cmdFichier_Click() {
    State& s = state();
    // The dialog reopens after the user declines to replace an existing file; cancelling or an
    // empty name returns without touching the form.
    for (;;) {
        const auto choice =
            dialogueEnregistrer({kTitreEnregistrer, kFiltresEnregistrer, 1, s.dernierDossier, QString(), false},
                                QStringLiteral("frmExport"));
        if (!choice) return;
        s.typeFichier = choice->filterIndex;
        s.nomFichier = avecSuffixeFormat(choice->files.value(0), s.typeFichier);
        if (s.nomFichier.isEmpty()) return;
        // The folder is remembered before the replace question, so the reopened dialog starts
        // where the user was.
        s.dernierDossier = QFileInfo(s.nomFichier).absolutePath();
        if (!existeDeja(s.nomFichier, s.typeFichier)) break;
        if (prompter().ask(QStringLiteral("Le fichier '") + s.nomFichier +
                           QStringLiteral("' existe déjà.\nVoulez-vous le remplacer ?")) == Answer::Yes)
            break;
        // Cleared so that a cancel after declining leaves no destination, which
        // cmdEnregistrer_Click then refuses.
        s.nomFichier.clear();
    }
    // GPX forces the GPS projection and locks both buttons; any other format goes back to
    // Affichage with both enabled.
    const bool gpx = s.typeFichier == typefichier::kEnregistrerGpx;
    (gpx ? optGps_ : optAffichage_)->setChecked(true);
    optGps_->setEnabled(!gpx);
    optAffichage_->setEnabled(!gpx);
    formesTraces();
    txtFichier_->setText(s.nomFichier);
}

void frmExport::chkTraces_Click() { formesTraces(); }

void frmExport::cmdEnregistrer_Click() {
    State& s = state();
    const bool waypoints = chkWaypoints_->isChecked();
    const bool tracks = chkTraces_->isChecked();
    // Both the State name and the shown text must be set; the text is filled only at the end of
    // cmdFichier_Click.
    if (s.nomFichier.isEmpty() || txtFichier_->text().isEmpty())
        return refuse(QStringLiteral("Vous devez sélectionner un fichier de destination."));
    if (!waypoints && !tracks)
        return refuse(
            QStringLiteral("Vous devez sélectionner au moins un élément (Waypoint et/ou Trace) à enregistrer."));
    // A shapefile holding traces needs at least one way of writing them.
    if (s.typeFichier == typefichier::kEnregistrerShapefile && tracks && !chkTracesPoint_->isChecked() &&
        !chkTracesLigne_->isChecked())
        return refuse(QStringLiteral("Vous devez sélectionner la manière d'enregistrer les traces."));
    // 0 selects the GPS projection, 1 the display one.
    s.projExport = optGps_->isChecked() ? 0 : 1;
    runner_(waypoints, tracks, chkTracesLigne_->isChecked(), chkTracesPoint_->isChecked(), chkSelect_->isChecked());
    // The runner reports through resultatOk; on failure the form stays open with its choices for
    // another try.
    if (!s.resultatOk) return;
    if (s.mainView) s.mainView->setLblFichier(s.nomFichier);
    prompter().message(succes(waypoints, tracks), Icon::Information);
    finish();
}

void frmExport::cmAnnuler_Click() { finish(); }

// Closing the window from its control box acts as Annuler.
void frmExport::closeFromControlBox() { cmAnnuler_Click(); }

}  // namespace sotrix
