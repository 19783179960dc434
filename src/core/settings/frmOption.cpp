// The settings dialog: its layout, its loading, the rules of the GPS, Graphique and
// Divers tabs, and "Ok" / "Annuler". The Projection tab is in frmOption_projection.cpp.

#include "frmOption.h"

#include "AppDir.h"
#include "CommandGuard.h"
#include "Database.h"
#include "EntreeBouton.h"
#include "ListeDossier.h"
#include "Logo.h"
#include "MainView.h"
#include "OptionRules.h"
#include "State.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <limits>
#include <utility>

namespace sotrix {

namespace {

// The dynamic property holds each colour button's 32-bit colour. setCouleur writes it and couleur
// reads it back.
const char* const kCouleurProperty = "couleur";

// Sets the object name and returns the same widget, so a widget can be created and named in one
// expression.
template <typename W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

QLabel* heading(const QString& text, const char* name = nullptr) {
    auto* label = new QLabel(text);
    if (name) label->setObjectName(QString::fromUtf8(name));
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// A fixed list that starts with nothing chosen (index -1), even when items are given; filling an
// empty box would otherwise select the first item.
QComboBox* pickList(const char* name, const QStringList& items = {}) {
    auto* box = named(new QComboBox, name);
    box->setEditable(false);
    box->addItems(items);
    box->setCurrentIndex(-1);
    return box;
}

// Runs its action at the next release of a mouse button anywhere in the program, as the
// release arrives; then waits to be armed again.
class AuRelachement final : public QObject {
public:
    AuRelachement(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}
    void arme() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            qApp->removeEventFilter(this);
            action_();
        }
        // The release is never consumed, so the button released under the mouse still gets it and
        // acts.
        return false;
    }

private:
    std::function<void()> action_;
};

// Puts a list position from code: no handler runs.
void setPosition(QComboBox* box, int position) { box->setCurrentIndex(position < box->count() ? position : -1); }

}  // namespace

frmOption::frmOption() {
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("Options de Sotrix"));
    buildUi();
    // Right after the release has reached its widget.
    auRelachement_ = new AuRelachement(this, [this] {
        QTimer::singleShot(0, this, [this] {
            // Skipped once the dialog has closed, for instance when the released button was Ok or
            // Annuler, whose handlers already asked the questions.
            if (isVisible() && !finished()) runCommand([this] { questionsEnAttente(); });
        });
    });
}

// The tabs are added in the order GPS, Projection, Graphique, Divers. Form_Load and optionsDefaut
// select index 0 to open on GPS.
void frmOption::buildUi() {
    auto* outer = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* picture = named(new QLabel, "Picture2");
    picture->setPixmap(logoSotrix(48));
    auto* titles = new QVBoxLayout;
    titles->addWidget(heading(QStringLiteral("Options de l'application"), "label11"));
    titles->addWidget(named(new QLabel(QStringLiteral("Logiciel Sotrix")), "Label10"));
    top->addWidget(picture);
    top->addLayout(titles, 1);
    auto* image = named(new QLabel, "Image1");
    image->setPixmap(logoSotrix(32));
    top->addWidget(image);
    outer->addLayout(top);

    SSTab1_ = named(new QTabWidget, "SSTab1");
    SSTab1_->addTab(buildGpsTab(), QStringLiteral("GPS"));
    SSTab1_->addTab(buildProjectionTab(), QStringLiteral("Projection"));
    SSTab1_->addTab(buildGraphiqueTab(), QStringLiteral("Graphique"));
    SSTab1_->addTab(buildDiversTab(), QStringLiteral("Divers"));
    outer->addWidget(SSTab1_, 1);

    auto* buttons = new QHBoxLayout;
    auto* restaurer = named(new QPushButton(QStringLiteral("Restaurer défaut")), "cmdRestaurer");
    auto* ok = named(new QPushButton(QStringLiteral("Ok")), "cmdOk");
    auto* annuler = named(new QPushButton(QStringLiteral("Annuler")), "cmdAnnuler");
    // None of the three becomes a default button, so Return typed in a text field presses neither
    // Ok nor Annuler.
    for (QPushButton* b : {restaurer, ok, annuler}) entreePresse(b);
    buttons->addWidget(restaurer);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(annuler);
    outer->addLayout(buttons);

    // Every handler goes through runCommand, and each begins with questionsEnAttente, so a pending
    // change of the update address or proj.4 command is confirmed before the button acts.
    connect(restaurer, &QPushButton::clicked, this, [this] { runCommand([this] { cmdRestaurer_Click(); }); });
    connect(ok, &QPushButton::clicked, this, [this] { runCommand([this] { cmdOk_Click(); }); });
    connect(annuler, &QPushButton::clicked, this, [this] { runCommand([this] { cmdAnnuler_Click(); }); });
}

QWidget* frmOption::buildGpsTab() {
    auto* tab = named(new QWidget, "ongletGps");
    auto* form = new QFormLayout(tab);
    // Positions matter. Type index 0 (Garmin) is the only one without a speed, and port index 8
    // (USB) is refused by testPort for every other type. Stored values are these positions plus
    // one.
    cboGps_ = pickList("cboGps", {QStringLiteral("Garmin"), QStringLiteral("Magellan"), QStringLiteral("Generic NMEA")});
    cboPort_ = pickList("cboPort", {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                                    QStringLiteral("COM4"), QStringLiteral("COM5"), QStringLiteral("COM6"),
                                    QStringLiteral("COM7"), QStringLiteral("COM8"), QStringLiteral("USB")});
    // Index 3 is "9600", the speed regleType sets for a new type.
    cboVitesse_ = pickList("cboVitesse", {QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"),
                                          QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                                          QStringLiteral("57600"), QStringLiteral("115200")});
    Label4_ = named(new QLabel(QStringLiteral("Vitesse :")), "Label4");
    txtDate_ = named(new QLineEdit, "txtDate");
    // Filtered for FocusIn only, to select its whole text when it is entered.
    txtDate_->installEventFilter(this);

    form->addRow(heading(QStringLiteral("Protocole :")));
    form->addRow(QStringLiteral("GPS :"), cboGps_);
    form->addRow(QStringLiteral("Port :"), cboPort_);
    form->addRow(Label4_, cboVitesse_);
    form->addRow(heading(QStringLiteral("Fuseau horaire :")));
    form->addRow(QStringLiteral("Décalage heure locale et heure GPS :"), txtDate_);

    // activated fires only for a choice made by the user, never for setCurrentIndex from code, so
    // loading and restoring the form trigger none of these handlers.
    connect(cboGps_, &QComboBox::activated, this, [this] { runCommand([this] { cboGps_Click(); }); });
    connect(cboPort_, &QComboBox::activated, this, [this] { runCommand([this] { cboPort_Click(); }); });
    connect(cboVitesse_, &QComboBox::activated, this, [this] { runCommand([this] { questionsEnAttente(); }); });
    return tab;
}

QWidget* frmOption::buildProjectionTab() {
    auto* tab = named(new QWidget, "ongletProjection");
    auto* form = new QFormLayout(tab);
    // Form_Load and optionsDefaut always start on optCarto and set afficheCarto_ to match.
    optGps_ = named(new QRadioButton(QStringLiteral("Système de projection du GPS")), "optGps");
    optCarto_ = named(new QRadioButton(QStringLiteral("Système de projection utilisé à l'affichage")), "optCarto");
    cboProjection_ = pickList("cboProjection");
    cboEpsg_ = pickList("cboEpsg");
    txtProj4_ = named(new QLineEdit, "txtProj4");
    txtProj4_->installEventFilter(this);
    auto* defaut = named(new QPushButton(QStringLiteral("Restaurer la commande proj.4 par défaut")), "cmdDefaut");
    entreePresse(defaut);

    form->addRow(heading(QStringLiteral("Système de projection :")));
    form->addRow(optGps_);
    form->addRow(optCarto_);
    form->addRow(QStringLiteral("Nom :"), cboProjection_);
    form->addRow(QStringLiteral("Code EPSG :"), cboEpsg_);
    form->addRow(QStringLiteral("Commande proj.4 :"), txtProj4_);
    form->addRow(defaut);

    connect(optGps_, &QRadioButton::clicked, this, [this] { runCommand([this] { optGps_Click(); }); });
    connect(optCarto_, &QRadioButton::clicked, this, [this] { runCommand([this] { optCarto_Click(); }); });
    connect(cboEpsg_, &QComboBox::activated, this, [this] { runCommand([this] { cboEpsg_Click(); }); });
    connect(cboProjection_, &QComboBox::activated, this, [this] { runCommand([this] { cboProjection_Click(); }); });
    // Any change, even one made from code, marks proj.4 as edited and clears an earlier refusal,
    // so its question will be asked again.
    connect(txtProj4_, &QLineEdit::textChanged, this, [this] {
        proj4Modifie = true;
        proj4Refuse_ = false;
    });
    connect(defaut, &QPushButton::clicked, this, [this] { runCommand([this] { cmdDefaut_Click(); }); });
    return tab;
}

// A fixed-width button whose face shows its colour. Every colour button shares cmdCouleur_Click
// and passes itself to it.
QPushButton* frmOption::makeColourButton(const char* name, const QString& tip) {
    auto* button = named(new QPushButton, name);
    button->setToolTip(tip);
    entreePresse(button);
    button->setFixedWidth(60);
    connect(button, &QPushButton::clicked, this, [this, button] { runCommand([&] { cmdCouleur_Click(button); }); });
    return button;
}

QWidget* frmOption::buildGraphiqueTab() {
    auto* tab = named(new QWidget, "ongletGraphique");
    auto* form = new QFormLayout(tab);
    // Small, Medium, Large at positions 0..2, stored as 1..3.
    cboTaille_ = pickList("cboTaille", {QStringLiteral("Petite"), QStringLiteral("Moyenne"), QStringLiteral("Grande")});
    cmdCouleur_ = makeColourButton("cmdCouleur", QStringLiteral("Changer la couleur des Waypoints / Traces"));
    cmdCouleurSel_ = makeColourButton("cmdCouleurSel", QStringLiteral("Changer la couleur de la sélection"));
    cmdCouleurShp_ =
        makeColourButton("cmdCouleurShp", QStringLiteral("Changer la couleur de la couche de référence"));
    cmdCouleurEdit_ = makeColourButton("cmdCouleurEdit", QStringLiteral("Changer la couleur lors de l'édition"));

    form->addRow(heading(QStringLiteral("Options graphiques :")));
    form->addRow(QStringLiteral("Taille des waypoints / traces :"), cboTaille_);
    form->addRow(QStringLiteral("Couleur des waypoints / traces :"), cmdCouleur_);
    form->addRow(QStringLiteral("Couleur de la sélection :"), cmdCouleurSel_);
    form->addRow(QStringLiteral("Couleur de la couche de référence :"), cmdCouleurShp_);
    form->addRow(QStringLiteral("Couleur lors de l'édition :"), cmdCouleurEdit_);

    // Changing the size only asks any pending questions.
    connect(cboTaille_, &QComboBox::activated, this, [this] { runCommand([this] { questionsEnAttente(); }); });
    return tab;
}

QWidget* frmOption::buildDiversTab() {
    auto* tab = named(new QWidget, "ongletDivers");
    auto* grid = new QGridLayout(tab);
    txtDossier_ = named(new QLineEdit, "txtDossier");
    auto* dossier = named(new QPushButton(QStringLiteral("...")), "cmdDossier");
    entreePresse(dossier);
    chkInt_ = named(new QCheckBox(QStringLiteral("Supprimer les fichiers intermédiaires")), "chkInt");
    chkUpdate_ = named(new QCheckBox(QStringLiteral("Contrôler automatiquement les mises à jour de Sotrix")), "chkUpdate");
    txtUpdate_ = named(new QLineEdit, "txtUpdate");
    // Watched for FocusOut, where leaving the field asks whether the new address should be kept.
    txtUpdate_->installEventFilter(this);

    grid->addWidget(heading(QStringLiteral("Répertoire de travail :")), 0, 0, 1, 2);
    grid->addWidget(txtDossier_, 1, 0);
    grid->addWidget(dossier, 1, 1);
    grid->addWidget(heading(QStringLiteral("Divers :")), 2, 0, 1, 2);
    grid->addWidget(chkInt_, 3, 0, 1, 2);
    grid->addWidget(chkUpdate_, 4, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Serveur de mise à jour :")), 5, 0, 1, 2);
    grid->addWidget(txtUpdate_, 6, 0, 1, 2);
    grid->setRowStretch(7, 1);

    connect(dossier, &QPushButton::clicked, this, [this] { runCommand([this] { cmdDossier_Click(); }); });
    // Ticking either box only asks any pending questions.
    for (QCheckBox* box : {chkInt_, chkUpdate_})
        connect(box, &QCheckBox::clicked, this, [this] { runCommand([this] { questionsEnAttente(); }); });
    // Also set by setText from code, so Form_Load, optionsDefaut and txtUpdate_LostFocus clear the
    // flag after they set the text.
    connect(txtUpdate_, &QLineEdit::textChanged, this, [this] { urlModifiee = true; });
    return tab;
}

bool frmOption::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Only a move of the focus inside the dialog counts: not the activation of
        // another window (a message box), nor the dialog's own end.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only the two fields whose changes raise a question are checked on leaving.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible() && !finished() &&
            (watched == txtUpdate_ || watched == txtProj4_)) {
            if (reason == Qt::MouseFocusReason && qobject_cast<QAbstractButton*>(QApplication::focusWidget())) {
                // A box shown inside the press would take the release from the button,
                // which would stay drawn pressed and never act. The button's handler
                // asks the question before it acts; a press that ends off the button
                // gets it once released.
                static_cast<AuRelachement*>(auRelachement_)->arme();
            } else if (watched == txtUpdate_) {
                runCommand([this] { txtUpdate_LostFocus(); });
            } else {
                runCommand([this] { txtProj4_LostFocus(); });
            }
        }
    } else if (event->type() == QEvent::FocusIn) {
        // Later: the press that gave the focus would clear the selection at once.
        if (watched == txtDate_) QTimer::singleShot(0, txtDate_, &QLineEdit::selectAll);
        // Entering the proj.4 field again lifts an earlier refusal, so leaving it asks again.
        if (watched == txtProj4_) proj4Refuse_ = false;
    }
    // Other events go on to the dialog's own filtering.
    return HandModalDialog::eventFilter(watched, event);
}

void frmOption::questionsEnAttente() {
    // One question at a time: a check that comes while one is on screen has nothing to add.
    if (questionEnCours_) return;
    // The rollback puts the flag back to false on every return, even when a question throws.
    const QScopedValueRollback<bool> enCours(questionEnCours_, true);
    txtUpdate_LostFocus();
    // A proj.4 command that the user already refused is not asked about again until it is edited
    // or focused anew.
    if (!proj4Refuse_) txtProj4_LostFocus();
}

// ---------------------------------------------------------------- loading

void frmOption::Form_Load() {
    DbGuard db;
    chargeListesProjection();
    // Only the first Options row by rowid is read. With no row, optionsDefaut fills every control
    // and resets the flags itself.
    Cursor row = db->query(QStringLiteral("select * from Options order by rowid limit 1"));
    if (!row.next()) {
        optionsDefaut();
        return;
    }
    chargeControles(row);
    majEnCours = false;
    optCarto_->setChecked(true);
    afficheCarto_ = true;
    // Shown in this order: the projection for optCarto, then the speed controls for the loaded
    // type, then the USB rule, which may show a message and move the port to COM1.
    afficheSysteme();
    afficheTypeGps();
    testPort();
    // Filling the texts fired textChanged. Clearing the flags here keeps loaded values from
    // counting as user edits.
    proj4Modifie = false;
    urlModifiee = false;
    proj4Refuse_ = false;
    SSTab1_->setCurrentIndex(0);
}

void frmOption::chargeControles(const Cursor& row) {
    const Parametres d = parametresDefaut();
    const auto column = [&](const char* name) { return row.value(QString::fromLatin1(name)); };
    const auto integer = [&](const char* name) { return valeurEntiere(column(name)); };
    // A stored position 1..n, Null as given, anything else as nothing chosen.
    const auto position = [&](const char* name, int n, int ifNull) {
        if (column(name).isNull()) return ifNull;
        const auto v = integer(name);
        // Port stored as 9 gives index 8 (USB). Port stored as 0 or 12 gives -1, so nothing is
        // chosen.
        return v && *v >= 1 && *v <= n ? int(*v - 1) : -1;
    };
    // Null gives ifNull. A value outside the qint32 range, or one valeurEntiere cannot read, gives
    // ifBad.
    const auto int32 = [&](const char* name, qint32 ifNull, qint32 ifBad) {
        if (column(name).isNull()) return ifNull;
        const auto v = integer(name);
        return v && *v >= std::numeric_limits<qint32>::min() && *v <= std::numeric_limits<qint32>::max() ? qint32(*v)
                                                                                                        : ifBad;
    };
    // When valeurEntiere gives no value, ifNull is used; any nonzero integer counts as ticked.
    const auto flag = [&](const char* name, bool ifNull) {
        const auto v = integer(name);
        return v ? *v != 0 : ifNull;
    };
    const auto text = [&](const char* name, const QString& ifNull) {
        const QVariant v = column(name);
        return v.isNull() ? ifNull : v.toString();
    };

    setPosition(cboGps_, position("Gps", 3, d.gps - 1));
    setPosition(cboPort_, position("Port", 9, d.port - 1));
    const auto gps = integer("Gps");
    // The speed is loaded only when the stored type is above 1 (not Garmin). Otherwise nothing is
    // chosen, matching the hidden speed list.
    setPosition(cboVitesse_, gps && *gps > 1 ? position("Vitesse", 8, -1) : -1);

    const QVariant decalage = column("Decalage");
    const auto hours = integer("Decalage");
    // Null shows the default shift. An integer in -32768..32767 is shown in the locale's format.
    // Anything else leaves the field empty.
    if (decalage.isNull())
        txtDate_->setText(QLocale().toString(d.decalage));
    else if (hours && *hours >= -32768 && *hours <= 32767)
        txtDate_->setText(QLocale().toString(*hours));
    else
        txtDate_->clear();

    // Null gives the default code, and a value that is out of range or unreadable gives 0.
    codeCarto = int32("ProjCarto", d.projCarto, 0);
    codeGps = int32("ProjGps", d.projGps, 0);
    txtDossier_->setText(text("Dossier", d.dossier));

    // Null, or a stored size of 0 or less, takes the default; 1..3 selects that size; above 3 or
    // unreadable chooses nothing.
    const auto taille = integer("Taille");
    if (column("Taille").isNull() || (taille && *taille <= 0))
        setPosition(cboTaille_, d.taille - 1);
    else
        setPosition(cboTaille_, taille && *taille <= 3 ? int(*taille - 1) : -1);

    // Colours take the default both for Null and for bad values.
    setCouleur(cmdCouleur_, int32("Couleur", d.couleur, d.couleur));
    setCouleur(cmdCouleurSel_, int32("CouleurSel", d.couleurSel, d.couleurSel));
    setCouleur(cmdCouleurShp_, int32("CouleurShp", d.couleurShp, d.couleurShp));
    setCouleur(cmdCouleurEdit_, int32("CouleurEdit", d.couleurEdit, d.couleurEdit));
    chkInt_->setChecked(flag("SupInt", d.supInt));
    chkUpdate_->setChecked(flag("checkUpdate", d.checkUpdate));
    txtUpdate_->setText(text("urlUpdate", d.urlUpdate));
}

// ---------------------------------------------------------------- rules

void frmOption::afficheTypeGps() {
    // Hidden for Garmin (index 0) and when no type is chosen (-1).
    const bool speed = cboGps_->currentIndex() >= 1;
    cboVitesse_->setVisible(speed);
    Label4_->setVisible(speed);
}

void frmOption::regleType() {
    // Any type other than Garmin resets the speed to 9600, then the visibility and USB rules are
    // applied again.
    if (cboGps_->currentIndex() >= 1) setPosition(cboVitesse_, 3);  // "9600"
    afficheTypeGps();
    testPort();
}

void frmOption::cboGps_Click() {
    questionsEnAttente();
    regleType();
}

void frmOption::cboPort_Click() {
    questionsEnAttente();
    testPort();
}

void frmOption::testPort() {
    // Type index -1 or 0 skips this test. For any other type, USB (port index 8) is refused and
    // the port goes back to COM1.
    if (cboGps_->currentIndex() > 0 && cboPort_->currentIndex() == 8) {
        prompter().message(QString::fromUtf8(kMsgPortUsb), Icon::Exclamation);
        setPosition(cboPort_, 0);
    }
}

// The colour is laid out as 0x00BBGGRR, with red in the low byte: 0x0000FF gives rgb(255, 0, 0)
// and 0xFF0000 gives rgb(0, 0, 255).
void frmOption::setCouleur(QPushButton* button, qint32 colour) {
    button->setProperty(kCouleurProperty, colour);
    button->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3);")
                              .arg(colour & 0xFF)
                              .arg((colour >> 8) & 0xFF)
                              .arg((colour >> 16) & 0xFF));
}

// Read back as a qlonglong and then narrowed. A button that was never given a colour reads 0.
qint32 frmOption::couleur(const QPushButton* button) const {
    return qint32(button->property(kCouleurProperty).toLongLong());
}

void frmOption::cmdCouleur_Click(QPushButton* button) {
    questionsEnAttente();
    const std::optional<qint32> chosen = prompter().chooseColor(couleur(button));
    if (!chosen) return;
    // The notice appears only when the reference layer's label ends in "SHP" (in any case) and the
    // colour really changes.
    if (button == cmdCouleurShp_) {
        const MainView* main = state().mainView;
        const QString layer = main ? main->lblReferenceText() : QString();
        if (!layer.isEmpty() && layer.right(3).toUpper() == QLatin1String("SHP") && *chosen != couleur(button))
            prompter().message(QString::fromUtf8(kMsgNoticeCouleurShp), Icon::Information);
    }
    setCouleur(button, *chosen);
}

void frmOption::cmdDossier_Click() {
    questionsEnAttente();
    const QString folder = choisirDossier(QStringLiteral("Ajouter un répertoire :"));
    // A cancelled choice returns empty text and keeps the current folder.
    if (!folder.isEmpty()) txtDossier_->setText(folder);
}

void frmOption::txtUpdate_LostFocus() {
    // Asked only for an edited address. No puts back the built-in address kDefaultUrlUpdate, not
    // the one the field had before.
    if (!urlModifiee) return;
    if (prompter().ask(QStringLiteral("Etes-vous sûr de vouloir changer l'adresse du serveur de mise à jour ?")) ==
        Answer::No)
        txtUpdate_->setText(QString::fromLatin1(kDefaultUrlUpdate));
    // Cleared after the setText above, whose textChanged set it again.
    urlModifiee = false;
}

void frmOption::cmdRestaurer_Click() {
    questionsEnAttente();
    // Any answer but Yes leaves every control as it is.
    if (prompter().ask(QStringLiteral("Etes-vous sûr de vouloir restaurer les options par défaut ?")) == Answer::Yes)
        optionsDefaut();
}

void frmOption::optionsDefaut() {
    const Parametres d = parametresDefaut();
    setPosition(cboGps_, d.gps - 1);
    // regleType sets 9600 for a type other than Garmin and applies the USB rule, so the port is
    // set after it and checked again.
    regleType();
    setPosition(cboPort_, d.port - 1);
    testPort();
    // Hidden here; afficheTypeGps at the end shows them again for a type that has a speed.
    cboVitesse_->hide();
    Label4_->hide();
    txtDate_->setText(QLocale().toString(d.decalage));
    codeCarto = d.projCarto;
    codeGps = d.projGps;
    optCarto_->setChecked(true);
    afficheCarto_ = true;
    afficheSysteme();
    txtDossier_->setText(d.dossier);
    setPosition(cboTaille_, d.taille - 1);
    setCouleur(cmdCouleur_, d.couleur);
    setCouleur(cmdCouleurSel_, d.couleurSel);
    setCouleur(cmdCouleurShp_, d.couleurShp);
    setCouleur(cmdCouleurEdit_, d.couleurEdit);
    chkInt_->setChecked(d.supInt);
    chkUpdate_->setChecked(d.checkUpdate);
    txtUpdate_->setText(d.urlUpdate);
    // Like the flags below, this is reset as Form_Load resets it after filling the controls.
    majEnCours = false;
    afficheTypeGps();
    // Cleared after every text is set, because those setText calls fired textChanged.
    proj4Modifie = false;
    urlModifiee = false;
    proj4Refuse_ = false;
    SSTab1_->setCurrentIndex(0);
}

// ---------------------------------------------------------------- Ok and Annuler

Parametres frmOption::parametres() const {
    Parametres p;
    // Positions are stored 1-based, so a list with nothing chosen stores 0.
    p.gps = cboGps_->currentIndex() + 1;
    p.port = cboPort_->currentIndex() + 1;
    p.vitesse = cboVitesse_->currentIndex() + 1;
    // A shift that cannot be read is stored as 0.
    p.decalage = litDecalage(txtDate_->text()).value_or(0);
    p.projCarto = codeCarto;
    p.projGps = codeGps;
    p.dossier = txtDossier_->text();
    p.taille = cboTaille_->currentIndex() + 1;
    p.couleur = couleur(cmdCouleur_);
    p.couleurSel = couleur(cmdCouleurSel_);
    p.couleurShp = couleur(cmdCouleurShp_);
    p.couleurEdit = couleur(cmdCouleurEdit_);
    p.supInt = chkInt_->isChecked();
    p.checkUpdate = chkUpdate_->isChecked();
    p.urlUpdate = txtUpdate_->text();
    return p;
}

void frmOption::cmdOk_Click() {
    // Steps run in this order: pending questions, validation, the datum question, notices, the
    // database write, applying the settings, closing. Any stop before the write leaves the stored
    // options unchanged.
    questionsEnAttente();
    const OptionControls controls{cboGps_->currentIndex(), cboPort_->currentIndex(), cboVitesse_->currentIndex(),
                                  txtDate_->text(),         codeCarto,               codeGps,
                                  txtDossier_->text(),      cboTaille_->currentIndex()};
    // A refusal is shown and the dialog stays open for correction.
    if (const std::optional<QString> refusal = valideOptions(controls)) {
        prompter().message(*refusal, Icon::Exclamation);
        return;
    }
    // A proj.4 command without a datum needs the user's confirmation; any answer but Yes keeps the
    // dialog open.
    if (!porteDatum(txtProj4_->text()) && prompter().ask(questionDatum()) != Answer::Yes) return;

    State& s = state();
    const Parametres p = parametres();
    MainView* main = s.mainView;
    // Notices are shown only when the main window's lists hold data. A projection change is
    // reported differently for data from a file and data from the GPS, and a shift change is
    // reported only for GPS data.
    if (main && main->listsHoldData()) {
        const bool fromFile = !main->lblFichierText().isEmpty();
        if (p.projCarto != s.paramProjCarto || p.projGps != s.paramProjGps)
            prompter().message(QString::fromUtf8(fromFile ? kMsgNoticeProjFichier : kMsgNoticeProjGps),
                               Icon::Exclamation);
        if (!fromFile && p.decalage != s.paramDecalage)
            prompter().message(QString::fromUtf8(kMsgNoticeDecalage), Icon::Exclamation);
    }
    {
        // The braces release the database guard as soon as the options are written.
        DbGuard db;
        ecritOptions(*db, p);
    }
    appliqueParametres(p);
    // An empty folder leaves the current directory where it is but still becomes dernierDossier.
    if (!p.dossier.isEmpty()) QDir::setCurrent(p.dossier);
    s.dernierDossier = p.dossier;
    // finish enables the main window again before it is redrawn. The dialog is only deleted later,
    // so the rest of this handler can still run.
    finish(QDialog::Accepted);
    if (main) main->redraw();
}

void frmOption::cmdAnnuler_Click() {
    questionsEnAttente();
    // Nothing is written. Only the pending questions are asked before the dialog closes.
    finish(QDialog::Rejected);
}

}  // namespace sotrix
