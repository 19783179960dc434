/*
 * Runs a dialog modal by hand. showOver disables the main window, remembers the control that had
 * the focus and shows the dialog without a nested event loop. Every way out (accept, reject,
 * Escape, a close from the window manager) leads to finish. finish runs once, restores the main
 * window and its focus, and schedules deletion.
 */
#include "HandModal.h"

#include <QCloseEvent>
#include <QWindow>

namespace sotrix {

void giveBackMainWindow(QWidget* main) {
    if (!main) return;
    main->setEnabled(true);
    main->activateWindow();
    main->setFocus();
}

// Deletion is left to finish's deleteLater, not to the close.
HandModalDialog::HandModalDialog() : QDialog(nullptr) { setAttribute(Qt::WA_DeleteOnClose, false); }

void HandModalDialog::showOver(QWidget* main) {
    main_ = main;
    if (main) {
        ouvreur_ = main->focusWidget();
        main->setEnabled(false);
        // winId creates the native window, so that windowHandle exists and the dialog can be kept
        // above the main window.
        winId();
        if (windowHandle() && main->window()->windowHandle())
            windowHandle()->setTransientParent(main->window()->windowHandle());
    }
    setWindowModality(Qt::WindowModal);
    show();
}

void HandModalDialog::finish(int result) {
    if (finished_) return;
    finished_ = true;
    QDialog::done(result);
    giveBackMainWindow(main_);
    if (ouvreur_ && ouvreur_->isEnabled()) ouvreur_->setFocus(Qt::OtherFocusReason);
    deleteLater();
}

void HandModalDialog::done(int result) { finish(result); }

void HandModalDialog::closeFromControlBox() { finish(); }

void HandModalDialog::reject() { closeFromControlBox(); }

void HandModalDialog::closeEvent(QCloseEvent* event) {
    if (event->spontaneous() && !finished_) {
        event->ignore();
        closeFromControlBox();
        return;
    }
    // QDialog would turn any close into reject(); a close made by the program passes through.
    QWidget::closeEvent(event);
}

}  // namespace sotrix
