/*
 * Shows the information report of a chosen vector or raster file, and saves it as text.
 * cmd_destination_Click asks for a file until an existing one is chosen. rapportInfo then gives a
 * preview, shown in the read-only view, and a whole report, kept in entier_ for saving. The
 * preview goes into the view in pieces, one per event loop turn, driven by a zero-interval timer
 * calling afficheMorceau, and montre resets that state before every new text. cmdSauvegarder_Click
 * writes the whole report through QSaveFile, which replaces the target only on commit.
 */
#include "frmInfoFile.h"

#include "AppDir.h"
#include "CommandGuard.h"
#include "EntreeBouton.h"
#include "FileDialogs.h"
#include "GisToolMessages.h"
#include "InfoReport.h"
#include "NomsOctets.h"
#include "State.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace sotrix {
namespace {

// Compared with the dialog's filterIndex to pick the vector report; it is also kind's starting
// value.
constexpr int kFiltreVectoriel = 1;
// Bytes of the report added to the view per turn of the event loop: some milliseconds.
constexpr qsizetype kMorceauAffiche = 256 * 1024;

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    entreePresse(b);
    return b;
}

}  // namespace

frmInfoFile::frmInfoFile() {
    setObjectName(QStringLiteral("frmInfoFile"));
    setWindowTitle(QStringLiteral("Informations fichier"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(label(this, "label11", QStringLiteral("Informations fichier")), 0, 0, 1, 3);
    grid->addWidget(label(this, "Label10", QStringLiteral("Logiciel Sotrix")), 1, 0, 1, 3);
    grid->addWidget(label(this, "Label1", QStringLiteral("Fichier :")), 2, 0);
    txtFichier_ = new QLineEdit(this);
    txtFichier_->setObjectName(QStringLiteral("txtFichier"));
    grid->addWidget(txtFichier_, 2, 1);
    QPushButton* choisir = button(this, "cmd_destination", QStringLiteral("..."));
    grid->addWidget(choisir, 2, 2);
    chkResume_ = new QCheckBox(QStringLiteral("Afficher un résumé"), this);
    chkResume_->setObjectName(QStringLiteral("chkRésumé"));
    grid->addWidget(chkResume_, 3, 1);
    grid->addWidget(label(this, "Label3", QStringLiteral("Informations :")), 4, 0, 1, 3);
    txtInfo_ = new QPlainTextEdit(this);
    txtInfo_->setObjectName(QStringLiteral("txtInfo"));
    txtInfo_->setReadOnly(true);
    // The view is read-only, so undo is off and large inserts are not recorded.
    txtInfo_->setUndoRedoEnabled(false);
    txtInfo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    grid->addWidget(txtInfo_, 5, 0, 1, 3);
    QPushButton* sauver = button(this, "cmdSauvegarder", QStringLiteral("Sauvegarder"));
    QPushButton* quitter = button(this, "cmdAnnuler", QStringLiteral("Quitter"));
    grid->addWidget(sauver, 6, 1);
    grid->addWidget(quitter, 6, 2);
    resize(640, 480);
    // An interval of 0 fires once pending events are handled, giving one piece per loop turn.
    remplissage_.setInterval(0);
    connect(&remplissage_, &QTimer::timeout, this, &frmInfoFile::afficheMorceau);

    connect(choisir, &QPushButton::clicked, this, [this] { runCommand([this] { cmd_destination_Click(); }); });
    connect(sauver, &QPushButton::clicked, this, [this] { runCommand([this] { cmdSauvegarder_Click(); }); });
    connect(quitter, &QPushButton::clicked, this, [this] { runCommand([this] { cmdAnnuler_Click(); }); });
}

void frmInfoFile::cmd_destination_Click() {
    State& s = state();
    QString file;
    int kind = kFiltreVectoriel;
    // Repeats until the chosen file exists; a cancel or an empty name returns and leaves the field
    // and the view as they were.
    for (;;) {
        FileRequest request;
        request.title = QStringLiteral("Sélectionner un fichier");
        request.filters = {QStringLiteral("Vectoriel"), QStringLiteral("Raster")};
        request.folder = s.dernierDossier;
        const auto choice = dialogueOuvrir(request, QStringLiteral("frmInfoFile"));
        if (!choice || choice->files.isEmpty() || choice->files.front().isEmpty()) return;
        file = choice->files.front();
        kind = choice->filterIndex;
        // The folder is remembered even when the file turns out not to exist.
        s.dernierDossier = QFileInfo(file).absolutePath();
        // The name's own bytes, which need not be UTF-8.
        if (fichierExisteOctets(file)) break;
        prompter().message(QStringLiteral("Le fichier '") + cheminAffiche(file) + QStringLiteral("' n'existe pas."),
                           Icon::Exclamation);
    }
    txtFichier_->setText(cheminAffiche(file));
    // Empties the view and drops entier_ before the new report is built, so a failure leaves
    // nothing of the previous file to save.
    montre(QByteArray());
    // The second argument asks for the vector report when the Vectoriel filter was used, the third
    // for a summary.
    auto report = rapportInfo(file, kind == kFiltreVectoriel, chkResume_->isChecked());
    if (!report) {
        prompter().message(QStringLiteral("Impossible de récupérer les informations sur ce fichier.\n"
                                          "Le format de fichier sélectionné n'est peut être pas reconnu."),
                           Icon::Exclamation);
        return;
    }
    montre(std::move(report->apercu));
    // Set after montre, since montre resets entier_.
    entier_ = std::move(report->entier);
}

void frmInfoFile::montre(QByteArray rapport) {
    // Stops a fill still running from the previous report before its text is replaced.
    remplissage_.stop();
    txtInfo_->clear();
    rapport_ = std::move(rapport);
    // A fresh decoder, since one holding half a UTF-8 sequence from the last report would spoil
    // the first character of this one.
    decodeur_ = QStringDecoder(QStringDecoder::Utf8);
    affiche_ = 0;
    morceau_ = kMorceauAffiche;
    entier_.reset();
    // The first piece is shown at once; the timer carries on with the rest.
    afficheMorceau();
}

// The next piece of the report, cut after a line end when one is near, so that a line is
// laid out once. A line longer than a piece comes in pieces that double, since each
// addition lays out the whole line again: twice the cost of laying it out once, at most.
void frmInfoFile::afficheMorceau() {
    // With affiche_ 0, a 600 KiB report and a 256 KiB piece whose last newline is at offset
    // 250000, fin becomes 250001.
    qsizetype fin = std::min(affiche_ + morceau_, rapport_.size());
    if (fin < rapport_.size()) {
        const qsizetype ligne = QByteArrayView(rapport_).sliced(affiche_, fin - affiche_).lastIndexOf('\n');
        if (ligne >= 0) fin = affiche_ + ligne + 1;
    }
    // A piece that ended mid-line doubles the next one: 256 KiB, then 512 KiB, until a newline
    // falls inside. A piece ending on a newline resets the size. fin > 0 covers an empty report.
    morceau_ = fin > 0 && rapport_[fin - 1] != '\n' ? 2 * morceau_ : kMorceauAffiche;
    if (fin > affiche_) {
        QTextCursor fil(txtInfo_->document());
        fil.movePosition(QTextCursor::End);
        // The stateful decoder carries a multi-byte character split at a piece boundary over to
        // the next piece.
        fil.insertText(decodeur_.decode(QByteArrayView(rapport_).sliced(affiche_, fin - affiche_)));
        affiche_ = fin;
    }
    // The timer keeps running until every byte is shown; an empty report stops it at once.
    if (affiche_ < rapport_.size())
        remplissage_.start();
    else
        remplissage_.stop();
}

void frmInfoFile::cmdSauvegarder_Click() {
    // Nothing is saved until a report has been read.
    if (!entier_) return;
    FileRequest request;
    request.title = QStringLiteral("Enregistrer");
    request.filters = {QStringLiteral("Fichier texte (*.txt)")};
    request.folder = appDir();
    const auto choice = dialogueEnregistrer(request, QStringLiteral("frmInfoFile"));
    if (!choice || choice->files.isEmpty()) return;
    const QString path = choice->files.front();
    if (!accepteRemplacement(path)) return;
    QSaveFile file(path);
    // A failure to open, copy or commit gives one message; without a commit, the target file stays
    // as it was.
    if (!file.open(QIODevice::WriteOnly) || !copieRapport(*entier_, file) || !file.commit()) {
        prompter().message(msgCreationImpossible(path), Icon::Exclamation);
        return;
    }
    prompter().message(QStringLiteral("Les informations ont bien été enregistrées."), Icon::Information);
}

void frmInfoFile::cmdAnnuler_Click() { finish(); }

void frmInfoFile::closeFromControlBox() { cmdAnnuler_Click(); }

}  // namespace sotrix
