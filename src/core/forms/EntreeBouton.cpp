/*
 * Makes a focused push button answer Return and keypad Enter through an event filter owned by the
 * button, so the filter lives and dies with it. Auto-default is turned off so the button never
 * becomes the dialog's default.
 */
#include "EntreeBouton.h"

#include <QKeyEvent>
#include <QPushButton>

namespace sotrix {

namespace {

// Key events reach a button only while it has the focus.
class FiltreEntree final : public QObject {
public:
    explicit FiltreEntree(QPushButton* bouton) : QObject(bouton), bouton_(bouton) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != bouton_ || event->type() != QEvent::KeyPress) return false;
        const auto* touche = static_cast<const QKeyEvent*>(event);
        // Only the keypad flag is tolerated: Shift+Return or Ctrl+Enter falls through to the
        // button's usual handling.
        const bool sansModificateur = (touche->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (!sansModificateur || (touche->key() != Qt::Key_Return && touche->key() != Qt::Key_Enter)) return false;
        bouton_->click();
        return true;
    }

private:
    QPushButton* bouton_;
};

}  // namespace

void entreePresse(QPushButton* bouton) {
    bouton->setAutoDefault(false);
    bouton->installEventFilter(new FiltreEntree(bouton));
}

}  // namespace sotrix
