/*
 * Builds the French titles and messages shown around a GPS transfer, each as a new string with no
 * shared state. The titles are put together from the kinds of data chosen. The failure messages
 * start with a fixed header for the direction or port, then add GPSBabel's diagnostic items one to
 * a line, most of them through withItems. msgPortRefuse builds a single item from the system's
 * error text.
 */
#include "GpsMessages.h"

#include <cstring>

namespace sotrix {

namespace {

QString withItems(QString text, const QStringList& items) {
    // Each item goes on its own line after the text; an empty list returns the text unchanged.
    for (const QString& item : items) text += u'\n' + item;
    return text;
}

}  // namespace

QString titreTelechargement(bool waypoints, bool tracks, bool routes) {
    // Each chosen kind adds "des …, "; for waypoints and tracks this gives "Téléchargement des
    // Waypoints, des Traces, ", which the chop turns into "Téléchargement des Waypoints, des
    // Traces".
    QString title = QStringLiteral("Téléchargement ");
    if (waypoints) title += QStringLiteral("des Waypoints, ");
    if (tracks) title += QStringLiteral("des Traces, ");
    if (routes) title += QStringLiteral("des Routes, ");
    title.chop(2);
    const qsizetype comma = title.lastIndexOf(u',');
    // Only the last comma becomes " et", so all three kinds read "des Waypoints, des Traces et des
    // Routes"; a single kind has no comma and stays as it is.
    if (comma >= 0) title.replace(comma, 1, QStringLiteral(" et"));
    return title;
}

QString titreEnvoi(bool waypoints, bool tracks) {
    if (waypoints && tracks) return QStringLiteral("Envoi des Waypoints et des Traces vers le GPS");
    if (waypoints) return QStringLiteral("Envoi des Waypoints vers le GPS");
    // Any call without waypoints gets the traces title, including one with neither flag set.
    return QStringLiteral("Envoi des Traces vers le GPS");
}

QString msgTransfertReussi(GpsDirection direction) {
    return direction == GpsDirection::Download ? QStringLiteral("Téléchargement terminé.")
                                               : QStringLiteral("Transfert terminé.");
}

QString msgErreursGps(GpsDirection direction, const QStringList& items) {
    QString text = direction == GpsDirection::Download
                       ? QStringLiteral("Une erreur est survenue lors du téléchargement des données depuis le GPS : ")
                       : QStringLiteral("Une erreur est survenue lors de l'envoi des données vers le GPS : ");
    text += u'\n';
    // Unlike withItems, each item here is followed by a newline, so the text ends with one.
    for (const QString& item : items) text += item + u'\n';
    return text;
}

QString msgEchecExecution(GpsDirection direction, int port, const QStringList& items) {
    QString text = direction == GpsDirection::Download
                       ? QStringLiteral("Une erreur s'est produite lors du téléchargement des données depuis le GPS.")
                       : QStringLiteral("Une erreur s'est produite lors du transfert vers le GPS.");
    text += u'\n';
    // Port 9 is named as USB; any other value is printed as COM followed by the number as given.
    if (port == kPortUsb)
        text += QStringLiteral("Vérifier que le gps est bien allumé et connecté au port USB.");
    else
        text += QStringLiteral("Vérifier que le gps est bien allumé et connecté au port COM") + QString::number(port) +
                u'.';
    return withItems(text, items);
}

QString msgAucuneDonnee(const QStringList& items) {
    return withItems(QStringLiteral("Une erreur est survenue lors du téléchargement depuis le GPS.\n"
                                    "Vérifiez que le GPS est connecté à l'ordinateur et que le port de "
                                    "communication (série ou USB) spécifié dans les options de l'application "
                                    "est correct."),
                     items);
}

QString msgPortRefuse(const QString& device, int error) {
    // The prefix is English, while strerror's text follows the C locale and is decoded from the
    // local 8-bit encoding.
    return QStringLiteral("Cannot open serial port '") + device + QStringLiteral("': ") +
           QString::fromLocal8Bit(std::strerror(error));
}

QString msgGpxAbsent(const QString& path) {
    // The path is quoted as given, so the user sees the exchange file's full name.
    return QStringLiteral("Une erreur est survenue lors de la génération du fichier GPX.\nLe fichier '") + path +
           QStringLiteral("' n'existe pas.");
}

QString msgTypeGpsInconnu() { return QStringLiteral("Type de Gps inconnu."); }

}  // namespace sotrix
