/*
 * A dialog that selects waypoints and/or traces by date, either over an interval typed in two
 * boxes or over a number of days around today. Form_Load fills the boxes from the database's date
 * range and starts in interval mode. The two radio buttons enable one set of controls and disable
 * the other, and the scroll bar writes its value into the number box. OK checks the input, runs
 * the query under a database guard, hands any result to the main window for applying and
 * redrawing, and closes the dialog.
 */
#include "frmDate.h"

#include "CommandGuard.h"
#include "DateSelection.h"
#include "Database.h"
#include "EntreeBouton.h"
#include "Horloge.h"
#include "MapCanvas.h"
#include "State.h"
#include "frmAccueil.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace sotrix {

namespace {

// The day format in which Form_Load writes the two date boxes.
const QString kFormatJour = QStringLiteral("dd/MM/yyyy");

// Returns the same widget so that it can be made, named and stored in one expression.
template <typename W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

}  // namespace

frmDate::frmDate(frmAccueil& main) : main_(&main) {
    setObjectName(QStringLiteral("frmDate"));
    setWindowTitle(QStringLiteral("Sélection sur la date"));
    auto* outer = new QVBoxLayout(this);

    outer->addWidget(named(new QLabel(QStringLiteral("Type :")), "Label2"));
    chkWaypoint_ = named(new QCheckBox(QStringLiteral("Sélectionner les Waypoints")), "chkWaypoint");
    chkTrace_ = named(new QCheckBox(QStringLiteral("Sélectionner les Traces")), "chkTrace");
    chkWaypoint_->setChecked(true);
    chkTrace_->setChecked(true);
    outer->addWidget(chkWaypoint_);
    outer->addWidget(chkTrace_);

    outer->addWidget(named(new QLabel(QStringLiteral("Période :")), "Label3"));
    auto* grid = new QGridLayout;
    optInterval_ = named(new QRadioButton, "optInterval");
    Label7_ = named(new QLabel(QStringLiteral("du")), "Label7");
    txtDate1_ = named(new QLineEdit, "txtDate1");
    Label1_ = named(new QLabel(QStringLiteral("au     ")), "Label1");
    txtDate2_ = named(new QLineEdit, "txtDate2");
    grid->addWidget(optInterval_, 0, 0);
    grid->addWidget(Label7_, 0, 1);
    grid->addWidget(txtDate1_, 0, 2);
    grid->addWidget(Label1_, 0, 3);
    grid->addWidget(txtDate2_, 0, 4);
    optNombre_ = named(new QRadioButton, "optNombre");
    txtNombre_ = named(new QLineEdit, "txtNombre");
    // The value is set before the valueChanged connection is made further down, so this does not
    // write the number box; Form_Load writes "1" there.
    cmdJour_ = named(new QScrollBar(Qt::Vertical), "cmdJour");
    cmdJour_->setRange(0, 365);
    cmdJour_->setSingleStep(1);
    cmdJour_->setValue(1);
    Label8_ = named(new QLabel(QStringLiteral("derniers jours")), "Label8");
    grid->addWidget(optNombre_, 1, 0);
    grid->addWidget(txtNombre_, 1, 2);
    grid->addWidget(cmdJour_, 1, 3);
    grid->addWidget(Label8_, 1, 4);
    outer->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    auto* ok = named(new QPushButton(QStringLiteral("OK")), "cmdOk");
    auto* annuler = named(new QPushButton(QStringLiteral("Annuler")), "cmdAnnuler");
    entreePresse(ok);
    entreePresse(annuler);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(annuler);
    outer->addLayout(buttons);

    // Each date box, on gaining focus, has its text selected through eventFilter.
    for (QLineEdit* box : {txtDate1_, txtDate2_}) box->installEventFilter(this);
    connect(optInterval_, &QRadioButton::clicked, this, [this] { optInterval_Click(); });
    connect(optNombre_, &QRadioButton::clicked, this, [this] { optNombre_Click(); });
    connect(cmdJour_, &QScrollBar::valueChanged, this, [this] { cmdJour_Change(); });
    // Only OK runs through the command guard, so a failure in the query ends in the guard's
    // message instead of escaping the slot.
    connect(ok, &QPushButton::clicked, this, [this] { runCommand([this] { cmdOk_Click(); }); });
    connect(annuler, &QPushButton::clicked, this, [this] { cmdAnnuler_Click(); });
}

void frmDate::Form_Load() {
    std::optional<std::pair<QDate, QDate>> period;
    {
        DbGuard db;
        period = etendueDates(*db);
    }
    const QDate today = aujourdhui();
    // With no range (nothing dated in the database), both boxes show today.
    txtDate1_->setText((period ? period->first : today).toString(kFormatJour));
    txtDate2_->setText((period ? period->second : today).toString(kFormatJour));
    txtNombre_->setText(QStringLiteral("1"));
    optInterval_->setChecked(true);
    // setChecked does not emit clicked, so the controls are enabled here directly.
    choisitPeriode(true);
}

void frmDate::choisitPeriode(bool interval) {
    for (QWidget* w : std::initializer_list<QWidget*>{Label7_, Label1_, txtDate1_, txtDate2_}) w->setEnabled(interval);
    for (QWidget* w : std::initializer_list<QWidget*>{Label8_, txtNombre_, cmdJour_}) w->setEnabled(!interval);
}

void frmDate::optInterval_Click() { choisitPeriode(true); }

void frmDate::optNombre_Click() { choisitPeriode(false); }

// With the range starting at 0 the box shows the bar's own value, e.g. 5 gives "5".
void frmDate::cmdJour_Change() { txtNombre_->setText(QString::number(cmdJour_->minimum() + cmdJour_->value())); }

bool frmDate::eventFilter(QObject* watched, QEvent* event) {
    // Later: the press that gave the focus would clear the selection at once.
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched)) QTimer::singleShot(0, box, &QLineEdit::selectAll);
    // The event goes on to the base class, so focus is still handled as usual.
    return HandModalDialog::eventFilter(watched, event);
}

void frmDate::cmdOk_Click() {
    QDate d1;
    QDate d2;
    // The boxes are read only in interval mode; in the other mode their text is never parsed.
    if (optInterval_->isChecked()) {
        const std::optional<QDate> first = litDate(txtDate1_->text());
        const std::optional<QDate> last = litDate(txtDate2_->text());
        if (!first || !last) {
            prompter().message(QStringLiteral("Vous devez sélectionner les dates de début et de fin."),
                               Icon::Exclamation);
            return;
        }
        if (*last < *first) {
            prompter().message(QStringLiteral("La date de début est supérieure à la date de fin."), Icon::Exclamation);
            return;
        }
        d1 = *first;
        d2 = *last;
    }
    // This check comes after the date checks, so a bad interval is reported first.
    if (!chkWaypoint_->isChecked() && !chkTrace_->isChecked()) {
        prompter().message(QStringLiteral("Vous devez sélectionner sur quel(s) élément(s) (Waypoints et/ou Traces) "
                                          "vous voulez rélaiser la requête."),
                           Icon::Exclamation);
        return;
    }
    if (optNombre_->isChecked()) {
        const qint64 n = litNombreJours(txtNombre_->text());
        const QDate today = aujourdhui();
        // The period spans n days on each side of today: n = 3 covers seven days, from three days
        // before today to three days after.
        d1 = today.addDays(-n);
        d2 = today.addDays(n);
    }

    const State& s = state();
    std::optional<SelectionChangee> found;
    {
        DbGuard db;
        // The flag says whether anything is already selected; the callback answers true when the
        // user picks NON, that is a new selection in place of the current one.
        found = selectionneDates(*db, d1, d2, chkWaypoint_->isChecked(), chkTrace_->isChecked(),
                                 s.nbWaypointsSel > 0 || s.nbTracesSel > 0, [] {
                                     return prompter().ask(QStringLiteral(
                                                "Voulez-vous ajouter la nouvelle sélection à la sélection en cours "
                                                "(OUI) ou créer une nouvelle sélection (NON) ?")) == Answer::No;
                                 });
    }
    if (main_) {
        if (found) {
            main_->appliqueSelection(*found);
            main_->redraw();
        }
        // The arrow pointer is set back whether or not anything was found.
        main_->picture1()->setPointer(1);
    }
    // The dialog still closes as accepted when nothing was found, after this message.
    if (!found) prompter().message(QStringLiteral("La sélection n'abouti à aucun résultat."), Icon::Exclamation);
    finish(QDialog::Accepted);
}

void frmDate::cmdAnnuler_Click() { finish(QDialog::Rejected); }

}  // namespace sotrix
