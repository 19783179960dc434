/*
 * Builds a raster catalogue from a list of files. The Source buttons add chosen files, or the
 * rasters found in a folder, to the list widget, and remove selected or all items. Each item keeps
 * its full path in Qt::UserRole beside a display form. Créer reads those paths back in list order
 * and checks them with verifieChemins, asks before deleting an existing catalogue, then runs
 * creeCatalogue under a progress dialog. Every button goes through runCommand, and failures are
 * reported as messages, never returned.
 */
#include "frmCatalogue.h"

#include "AppDir.h"
#include "CommandGuard.h"
#include "Divers.h"
#include "EntreeBouton.h"
#include "FileDialogs.h"
#include "GisToolMessages.h"
#include "ListeDossier.h"
#include "NomsOctets.h"
#include "RasterCatalogue.h"
#include "State.h"
#include "frmProgress.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace sotrix {
namespace {

// Creates a button owned by parent, gives it an object name and passes it through entreePresse;
// the caller still has to place it in a layout.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    entreePresse(b);
    return b;
}

// Same as button for a named label, with no key handling attached.
QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    return l;
}

}  // namespace

// Rows 0 and 1 hold the titles, row 2 the Source group, row 3 the Destination group and row 4 the
// two action buttons; the file list spans the five button rows of the Source grid.
frmCatalogue::frmCatalogue() {
    setObjectName(QStringLiteral("frmCatalogue"));
    setWindowTitle(QStringLiteral("Création d'un catalogue de rasters"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(label(this, "label11", QStringLiteral("Catalogue de rasters")), 0, 0, 1, 2);
    grid->addWidget(label(this, "Label10", QStringLiteral("Logiciel Sotrix")), 1, 0, 1, 2);

    auto* source = new QGroupBox(QStringLiteral("Source"), this);
    auto* sourceGrid = new QGridLayout(source);
    lstFichiers_ = new QListWidget(source);
    lstFichiers_->setObjectName(QStringLiteral("lst_fichiers"));
    // Several items can be selected at once, and cmd_effacer_Click removes them together.
    lstFichiers_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sourceGrid->addWidget(lstFichiers_, 0, 0, 5, 1);
    QPushButton* fichier = button(source, "cmd_fichier", QStringLiteral("Ajouter  Fichier(s)"));
    QPushButton* repertoire = button(source, "cmd_répertoire", QStringLiteral("Ajouter Répertoire"));
    chkSous_ = new QCheckBox(QStringLiteral("Inclure les sous répertoires"), source);
    chkSous_->setObjectName(QStringLiteral("chk_sous"));
    QPushButton* effacer = button(source, "cmd_effacer", QStringLiteral("Effacer"));
    QPushButton* effacerTout = button(source, "cmd_effacer_tout", QStringLiteral("Effacer tout"));
    sourceGrid->addWidget(fichier, 0, 1);
    sourceGrid->addWidget(repertoire, 1, 1);
    sourceGrid->addWidget(chkSous_, 2, 1);
    sourceGrid->addWidget(effacer, 3, 1);
    sourceGrid->addWidget(effacerTout, 4, 1);
    grid->addWidget(source, 2, 0, 1, 2);

    auto* destination = new QGroupBox(QStringLiteral("Destination"), this);
    auto* destinationGrid = new QGridLayout(destination);
    txtDestination_ = new QLineEdit(destination);
    txtDestination_->setObjectName(QStringLiteral("txt_destination"));
    QPushButton* choisir = button(destination, "cmd_destination", QStringLiteral("..."));
    destinationGrid->addWidget(txtDestination_, 0, 0);
    destinationGrid->addWidget(choisir, 0, 1);
    grid->addWidget(destination, 3, 0, 1, 2);

    QPushButton* creer = button(this, "cmd_convert", QStringLiteral("Créer"));
    QPushButton* quitter = button(this, "cmdAnnuler", QStringLiteral("Quitter"));
    grid->addWidget(creer, 4, 0);
    grid->addWidget(quitter, 4, 1);

    // One helper wires all seven buttons: the member pointer is captured by value, so each click
    // runs its own handler inside runCommand.
    const auto on = [this](QPushButton* b, void (frmCatalogue::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
    };
    on(fichier, &frmCatalogue::cmd_fichier_Click);
    on(repertoire, &frmCatalogue::cmd_repertoire_Click);
    on(effacer, &frmCatalogue::cmd_effacer_Click);
    on(effacerTout, &frmCatalogue::cmd_effacer_tout_Click);
    on(choisir, &frmCatalogue::cmd_destination_Click);
    on(creer, &frmCatalogue::cmd_convert_Click);
    on(quitter, &frmCatalogue::cmdAnnuler_Click);
}

// Paths are appended in the order given, with no check for duplicates, so a path added twice is
// listed twice and passed twice to the catalogue.
void frmCatalogue::add(const QStringList& paths) {
    // The list scrolls sideways over its longest path by itself. Each item shows what its
    // name's bytes can show and keeps the name itself.
    for (const QString& path : paths) {
        auto* item = new QListWidgetItem(cheminAffiche(path), lstFichiers_);
        // cmd_convert_Click reads the path back from this role, not from the shown text.
        item->setData(Qt::UserRole, path);
    }
}

void frmCatalogue::cmd_fichier_Click() {
    State& s = state();
    FileRequest request;
    request.title = QStringLiteral("Ajouter un fichier");
    request.filters = filtresRaster();
    request.folder = s.dernierDossier;
    request.multiple = true;
    const auto choice = dialogueOuvrir(request, QStringLiteral("frmCatalogue"));
    // A cancelled dialog or an empty selection changes neither the list nor the remembered folder.
    if (!choice || choice->files.isEmpty()) return;
    // The folder of the first chosen file becomes the starting folder of the next dialog;
    // frmInfoFile starts its dialog from the same State field.
    s.dernierDossier = QFileInfo(choice->files.front()).absolutePath();
    add(choice->files);
}

void frmCatalogue::cmd_repertoire_Click() {
    QString folder = choisirDossier(QStringLiteral("Ajouter un répertoire :"));
    if (folder.isEmpty()) return;
    // Drops a trailing slash except on a bare root: "/data/" becomes "/data", while "/" stays
    // whole.
    if (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
    // The checkbox decides whether subfolders are searched; folders that could not be read come
    // back in illisibles, each reported in its own message after the readable rasters are listed.
    const FichiersDossier found = fichiersInDossier(folder, chkSous_->isChecked());
    add(found.rasters);
    for (const QString& f : found.illisibles)
        prompter().message(QStringLiteral("Impossible de lire le répertoire '") + cheminAffiche(f) + QStringLiteral("'."),
                           Icon::Exclamation);
}

void frmCatalogue::cmd_effacer_Click() {
    // Walks backwards so that taking item i does not shift the indexes still to visit. With items
    // 0 to 3 and items 1 and 3 selected, 3 goes first, then 1. takeItem hands the item back, hence
    // the delete.
    for (int i = lstFichiers_->count() - 1; i >= 0; --i)
        if (lstFichiers_->item(i)->isSelected()) delete lstFichiers_->takeItem(i);
}

void frmCatalogue::cmd_effacer_tout_Click() {
    lstFichiers_->clear();
}

void frmCatalogue::cmd_destination_Click() {
    FileRequest request;
    request.title = QStringLiteral("Enregistrer");
    request.filters = {QStringLiteral("Shapefile (*.shp)")};
    request.folder = appDir();
    const auto choice = dialogueEnregistrer(request, QStringLiteral("frmCatalogue"));
    if (choice && !choice->files.isEmpty()) txtDestination_->setText(choice->files.front());
}

void frmCatalogue::signaleEchec(const QString& catalogue, const ResultatCatalogue& echec) {
    QString text = QStringLiteral("Une erreur est survenue lors de la création du catalogue '") +
                   cheminAffiche(catalogue) + QStringLiteral("' avec le fichier '") + cheminAffiche(echec.raster) +
                   QStringLiteral("'.");
    // The detail line is added only when the failure carries text of its own.
    if (!echec.erreur.isEmpty()) text += u'\n' + echec.erreur;
    prompter().message(text, Icon::Exclamation);
}

void frmCatalogue::cmd_convert_Click() {
    // Checks run in order, empty list first, then empty destination; each stops with a message
    // before anything on disk changes.
    if (lstFichiers_->count() == 0) {
        prompter().message(QStringLiteral("Vous devez sélectionner un fichier."), Icon::Exclamation);
        return;
    }
    if (txtDestination_->text().isEmpty()) {
        prompter().message(QStringLiteral("Vous devez saisir non de fichier pour le catalogue."), Icon::Exclamation);
        return;
    }
    // The name from nomCatalogue is written back into the field, so the user sees the exact file
    // that will be created or replaced.
    const QString catalogue = nomCatalogue(txtDestination_->text());
    txtDestination_->setText(catalogue);
    QStringList rasters;
    for (int i = 0; i < lstFichiers_->count(); ++i) {
        const QListWidgetItem* item = lstFichiers_->item(i);
        const QVariant path = item->data(Qt::UserRole);
        // An item without UserRole data falls back to its shown text.
        rasters << (path.isValid() ? path.toString() : item->text());
    }
    // A path the catalogue cannot hold is refused before an old catalogue goes.
    if (const ResultatCatalogue refus = verifieChemins(rasters); !refus.ok) {
        signaleEchec(catalogue, refus);
        return;
    }
    // Replacement needs a Yes. supprimeCatalogue returns a name it could not remove, or an empty
    // string, and any leftover stops the run before creation.
    if (fichierExiste(catalogue)) {
        if (prompter().ask(msgFichierExiste(catalogue)) != Answer::Yes) return;
        const QString stuck = supprimeCatalogue(catalogue);
        if (!stuck.isEmpty()) {
            prompter().message(msgSuppressionImpossible(stuck), Icon::Exclamation);
            return;
        }
    }

    ResultatCatalogue result;
    {
        // The block scope destroys the progress dialog before the result message appears.
        frmProgress progress;
        progress.setCaption(QStringLiteral("Création du catalogue en cours..."));
        progress.setTitre(QStringLiteral("Création du catalogue..."));
        // The range is the raster count, e.g. 0 to 12 for twelve files; creeCatalogue advances it
        // through the step callback.
        progress.setRange(0, int(rasters.size()));
        progress.showProgress();
        result = creeCatalogue(catalogue, rasters, [&progress] { progress.step(); });
        progress.closeFromCode();
    }
    // A failure names the catalogue and the raster that the result points at.
    if (!result.ok) {
        signaleEchec(catalogue, result);
        return;
    }
    prompter().message(QStringLiteral("Le catalogue a été créé."), Icon::Information);
}

// Quitter and the window's close box both end in finish().
void frmCatalogue::cmdAnnuler_Click() { finish(); }

void frmCatalogue::closeFromControlBox() { cmdAnnuler_Click(); }

}  // namespace sotrix
