/*
 * Builds the application, installs Qt's French translations when they are found, connects the
 * transfer, reference-layer, file and tool menus to the main window and gives it a map renderer,
 * then loads the window and runs the event loop; a failed load ends the program with 1.
 */
#include "FileMenu.h"
#include "GisToolCommands.h"
#include "MapServerRenderer.h"
#include "NumericLocale.h"
#include "ReferenceLayerCommands.h"
#include "Signaux.h"
#include "TransferCommands.h"
#include "frmAccueil.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv) {
    sotrix::ignoreLimiteTailleFichier();
    QApplication app(argc, argv);
    // Called after QApplication is built, since on Unix its constructor sets the C library locale
    // from the environment and would undo an earlier setting.
    sotrix::useCNumericLocale();
    // The interface is French: Qt's own buttons and dialogs ("Oui", "Annuler") too.
    QTranslator qtFrench;
    if (qtFrench.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtFrench);
    sotrix::frmAccueil window;
    sotrix::connecteMenuTransferts(&window);
    window.setReferenceRenderer(std::make_shared<sotrix::MapServerRenderer>());
    sotrix::connecteCoucheReference(&window, window);
    sotrix::connecteMenuFichier(&window);
    sotrix::connecteMenuOutils(&window);
    if (!window.Form_Load()) return 1;
    window.show();
    return app.exec();
}
