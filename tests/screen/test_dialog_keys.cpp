// The dialogs from the keyboard alone: Return and keypad Enter press the button that has
// the focus, Tab follows each form from top to bottom, and a tool window that closes gives
// the focus back to the control that opened it.

#include "Database.h"
#include "FileMenu.h"
#include "GisToolCommands.h"
#include "Reachability.h"
#include "ScreenTest.h"
#include "State.h"
#include "TypeFichier.h"
#include "frmAccueil.h"
#include "frmImport.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>

#include <functional>

namespace sotrix::test {
namespace {

class DialogKeys : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        loadOptions();
        state().reachability = std::make_shared<FixedReachability>(true);
        window = std::make_unique<frmAccueil>();
        window->setGeometry(80, 80, 1000, 750);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        DbGuard()->exec(QStringLiteral("insert into Points (Nom, X, Y, Trace) values ('Gare', 150000.0, 170000.0, 0)"));
        window->majListes();
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w)) delete w;
        window.reset();
        ScreenTest::TearDown();
    }

    // Runs ouvre, then the dialog with that caption once it has the keyboard and its
    // first control the focus.
    QPointer<QWidget> dialogue(const char* titre, const std::function<void()>& ouvre) {
        ouvre();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QString::fromUtf8(titre)) {
                w->activateWindow();
                EXPECT_TRUE(QTest::qWaitFor([w] {
                    return QGuiApplication::focusWindow() == w->windowHandle() && QApplication::focusWidget();
                })) << titre;
                return w;
            }
        return nullptr;
    }
    static QString focus() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : ""; }
    // Escape on a dialog still shown; the main window is given back.
    void ferme(QPointer<QWidget>& d) {
        if (d && d->isVisible()) QTest::keyClick(d, Qt::Key_Escape);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(d.isNull());
        EXPECT_TRUE(window->isEnabled());
    }

    std::unique_ptr<frmAccueil> window;
};

TEST_F(DialogKeys, ReturnPressesTheButtonThatHasTheFocus) {
    struct Row {
        const char* titre;
        std::function<void()> ouvre;
        const char* bouton;                 // given the focus, then pressed
        std::function<void()> repond;       // the answer to what the button asks
        std::function<bool()> fait;         // its action happened (none: the dialog closed)
        const char* defaut = "";            // the button the form makes its default
        const char* retour = nullptr;       // the main window's control that has the focus after
    };
    const auto demande = [this](PromptKind kind) {
        return [this, kind] { return prompts->prompts().size() == 1 && prompts->prompts().front().kind == kind; };
    };
    const Row rows[] = {
        {"Options de Sotrix", [this] { window->gpsOptions_Click(); }, "cmdAnnuler", {}, {}},
        {"Sélection sur la date",  // opened with a Space on its button
         [this] {
             auto* date = window->findChild<QToolButton*>(QStringLiteral("cmdSelectDate"));
             date->setFocus(Qt::TabFocusReason);
             QTest::keyClick(date, Qt::Key_Space);
         },
         "cmdAnnuler", {}, {}, "", "cmdSelectDate"},
        {"Fichier de configuration WMS", [this] { outilsWMS_Click(window.get()); }, "cmdRécupérer", {},
         [this] { return prompts->texts() == QStringList{QStringLiteral("Vous devez saisir l'adresse du serveur WMS.")}; }},
        {"Informations fichier", [this] { outilsInfo_Click(window.get()); }, "cmd_destination",
         [this] { prompts->answerOpen(std::nullopt); }, demande(PromptKind::OpenFile)},
        {"Création d'un catalogue de rasters", [this] { outilsCatalogue_Click(window.get()); }, "cmdAnnuler", {}, {}},
        {"Options de l'enregistrement", [] { fichierEnregistrer_Click(); }, "cmdFichier",
         [this] { prompts->answerSave(std::nullopt); }, demande(PromptKind::SaveFile), "cmdEnregistrer"},
    };
    for (const Row& row : rows) {
        for (const Qt::KeyboardModifier clavier : {Qt::NoModifier, Qt::KeypadModifier}) {
            SCOPED_TRACE(std::string(row.titre) + (clavier ? ", keypad Enter" : ", Return"));
            prompts->clear();
            QPointer<QWidget> d = dialogue(row.titre, row.ouvre);
            ASSERT_TRUE(d);
            QStringList defauts;
            for (const QPushButton* b : d->findChildren<QPushButton*>())
                if (b->isDefault()) defauts << b->objectName();
            EXPECT_EQ(defauts.join(u' '), QString::fromUtf8(row.defaut));

            auto* bouton = d->findChild<QPushButton*>(QString::fromUtf8(row.bouton));
            bouton->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(focus().toStdString(), row.bouton);
            if (row.repond) row.repond();
            QTest::keyClick(bouton, clavier ? Qt::Key_Enter : Qt::Key_Return, clavier);
            EXPECT_TRUE(row.fait ? row.fait() : !d || !d->isVisible());
            EXPECT_TRUE(!row.retour || QTest::qWaitFor([&] { return focus() == row.retour; })) << qPrintable(focus());
            ferme(d);
        }
    }
}

TEST_F(DialogKeys, TabFollowsTheFormFromTopToBottom) {
    const struct {
        const char* titre;
        std::function<void()> ouvre;
        QStringList ordre;  // from the focus the dialog opens with, then at each Tab
    } rows[] = {
        {"Importation fichier",
         [this] {
             QFile f(path(QStringLiteral("colonnes.csv")));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("Nom;X;Y\r\nGare;150000;170000\r\n") > 0 && f.flush());
             ASSERT_TRUE(ouvreFrmImport(f.fileName(), typefichier::kOuvrirCsvPointVirgule));
         },
         {"Combo_nom", "Combo_x", "Combo_y", "txtSep", "Combo_projection", "ouvrir_dbf", "annuler_dbf", "Combo_nom"}},
        {"Options de l'enregistrement", [] { fichierEnregistrer_Click(); },
         {"cmdFichier", "chkWaypoints", "chkTraces", "optGps", "cmdEnregistrer", "cmAnnuler", "txtFichier",
          "cmdFichier"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.titre);
        QPointer<QWidget> d = dialogue(row.titre, row.ouvre);
        ASSERT_TRUE(d);
        QStringList ordre{focus()};
        while (ordre.size() < row.ordre.size()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ordre << focus();
        }
        EXPECT_EQ(ordre.join(u' ').toStdString(), row.ordre.join(u' ').toStdString());
        ferme(d);
    }
}

}  // namespace
}  // namespace sotrix::test
