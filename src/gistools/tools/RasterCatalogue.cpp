/*
 * Lists the raster files of a folder tree and builds a shapefile tile index over them, running
 * gdaltindex once per raster. fichiersInDossier walks the folders through lireDossier and keeps
 * the names estRaster accepts, using the same extension list as the dialog filters. creeCatalogue
 * checks every path with verifieChemins first, then stops at the first failed run with its
 * standard error.
 */
#include "RasterCatalogue.h"

#include "Execution.h"
#include "NomsOctets.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

namespace sotrix {
namespace {

// By name without regard to case, then with it, so that the order does not depend on the
// system's.
void trie(QStringList& names) {
    // "b.tif", "a.tif", "A.tif" sort as "A.tif", "a.tif", "b.tif": names equal without case fall
    // back to code-unit order, where 'A' precedes 'a'.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int r = a.compare(b, Qt::CaseInsensitive);
        return r != 0 ? r < 0 : a < b;
    });
}

// The folder is read as the system's bytes: Qt leaves out names that are not UTF-8.
void walk(const QString& folder, bool sousDossiers, FichiersDossier& out) {
    auto entries = lireDossier(folder);
    if (!entries) {
        // An unreadable folder is recorded and skipped, and its parent's walk goes on.
        out.illisibles << folder;
        return;
    }
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    trie(entries->fichiers);
    for (const QString& name : entries->fichiers)
        if (estRaster(name)) out.rasters << prefix + name;
    if (!sousDossiers) return;
    trie(entries->dossiers);
    for (const QString& sub : entries->dossiers) walk(prefix + sub, true, out);
}

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
}

}  // namespace

QStringList libellesRaster() {
    return {QStringLiteral("Tiff (*.tif)"), QStringLiteral("Jpeg (*.jpg)"),
            QStringLiteral("ERMapper Compress Wavelets (*.ecw)"), QStringLiteral("Erdas Imagine (*.img)")};
}

QStringList extensionsRaster() {
    return {QStringLiteral("tif"), QStringLiteral("jpg"), QStringLiteral("ecw"), QStringLiteral("img")};
}

QStringList filtresRaster() {
    QStringList patterns;
    for (const QString& e : extensionsRaster()) patterns << QStringLiteral("*.") + e;
    // The first filter reads "Tous les fichiers (*.tif, *.jpg, *.ecw, *.img)".
    return QStringList{QStringLiteral("Tous les fichiers (") + patterns.join(QStringLiteral(", ")) + u')'} +
           libellesRaster();
}

bool estRaster(const QString& fileName) {
    return fileName.size() >= 3 && extensionsRaster().contains(fileName.right(3).toLower());
}

FichiersDossier fichiersInDossier(const QString& folder, bool sousDossiers) {
    FichiersDossier out;
    walk(folder, sousDossiers, out);
    return out;
}

QString nomCatalogue(const QString& destination) {
    return destination.endsWith(QLatin1String(".shp"), Qt::CaseInsensitive) ? destination
                                                                            : destination + QStringLiteral(".shp");
}

ResultatCatalogue verifieChemins(const QStringList& rasters) {
    for (const QString& raster : rasters)
        if (octetsDuNom(raster).size() > kCheminMaxCatalogue)
            return {false, raster,
                    QStringLiteral("Le chemin de ce fichier dépasse les 254 caractères qu'un catalogue peut contenir.")};
    return {};
}

ResultatCatalogue creeCatalogue(const QString& catalogue, const QStringList& rasters,
                                const std::function<void()>& step, int timeoutMs) {
    if (ResultatCatalogue refus = verifieChemins(rasters); !refus.ok) return refus;
    for (const QString& raster : rasters) {
        QTemporaryFile errors;
        const bool withErrors = errors.open();
        // Opened only to get a name, then closed so that gdaltindex can write its standard error
        // there. The file still goes when the object is destroyed.
        if (withErrors) errors.close();
        QTemporaryFile optfile;
        const auto files = fichiersGdal({catalogue, raster}, optfile);
        if (!files) return {false, raster, {}};
        // An empty shapefile encoding keeps each path's own bytes in the location field,
        // so that MapServer opens the tiles whatever bytes their paths hold.
        const RunResult run = executeEtAttend(
            QStringLiteral("gdaltindex"),
            *files + QStringList{QStringLiteral("--config"), QStringLiteral("SHAPE_ENCODING"), QString()}, timeoutMs, {},
            withErrors ? errors.fileName() : QString());
        if (!run.finished() || run.crashed || run.exitCode != 0 || !fichierExisteOctets(catalogue)) {
            ResultatCatalogue r{false, raster, withErrors ? readAll(errors.fileName()) : QString()};
            // A run that did not finish and left no standard error reports the runner's errorText
            // instead.
            if (r.erreur.isEmpty() && !run.finished()) r.erreur = run.errorText;
            return r;
        }
        if (step) step();
    }
    return {};
}

QString supprimeCatalogue(const QString& catalogue) {
    // For "c.shp" the base is "c".
    const QString base = catalogue.left(catalogue.size() - 4);
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj"}) {
        const QString path = base + QLatin1String(ext);
        // Missing files are skipped; the first that cannot be removed stops the loop and leaves
        // the later ones.
        if (QFileInfo::exists(path) && !QFile::remove(path)) return path;
    }
    return {};
}

}  // namespace sotrix
