/*
 * Writes the input files for bench_open into a folder and keeps them for later runs: a CSV of
 * random points, a shapefile converted from that CSV by ogr2ogr, and two GPX files written by
 * writeBenchGpx. A file is written only when its size is zero, which is also the case when it is
 * missing. The CSV and the GPX files are written under a ".part" name and renamed when complete,
 * so an interrupted run leaves no partial file under the final name. The CSV must exist before the
 * shapefile, which is built from it.
 */
#include "OpenData.h"

#include "Fail.h"
#include "GpxGenerator.h"
#include "ProcessRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <random>

namespace sotrix::bench {

namespace {

constexpr int kGpxTracks = 1000, kGpxTrackPoints = 1000;

void writeGpx(const QString& path, const GpxLayout& layout) {
    if (QFileInfo(path).size() != 0) return;
    std::printf("Writing %s ...\n", qPrintable(path));
    const QString part = path + QStringLiteral(".part");
    // If the write or the rename fails, the benchmark stops through fail.
    if (!writeBenchGpx(part, layout) || !QFile::rename(part, path)) fail(QStringLiteral("cannot write ") + path);
}

void writeCsv(const QString& path, int points) {
    QFile f(path + QStringLiteral(".part"));
    if (!f.open(QIODevice::WriteOnly)) fail(QStringLiteral("cannot write ") + f.fileName());
    // A fixed seed gives the same coordinates on every run, and each name is unique by its index.
    std::mt19937_64 rng(20261209);
    std::uniform_real_distribution<double> x(20000, 290000), y(20000, 250000);
    QByteArray out = "Nom;X;Y\n";
    char line[96];
    for (int i = 1; i <= points; ++i) {
        // For i = 42 the name is "Point 0000042".
        const int n = std::snprintf(line, sizeof line, "Point %07d;%.3f;%.3f\n", i, x(rng), y(rng));
        out.append(line, n);
        // The buffer is flushed once it exceeds 1 MiB, and again at the last point, so nothing is
        // left unwritten.
        if (out.size() > (1 << 20) || i == points) {
            if (f.write(out) != out.size()) fail(QStringLiteral("cannot write ") + f.fileName());
            out.clear();
        }
    }
    f.close();
    // QFile::rename does not overwrite an existing file, so any old target is removed first.
    QFile::remove(path);
    if (!f.rename(path)) fail(QStringLiteral("cannot write ") + path);
}

}  // namespace

OpenFiles prepareOpenFiles(const QString& folder, int points) {
    const QDir dir(folder);
    const QString base = QStringLiteral("open-%1").arg(points);
    OpenFiles files{dir.filePath(base + QStringLiteral(".csv")), dir.filePath(base + QStringLiteral(".shp")),
                    dir.filePath(QStringLiteral("open-bornes-%1.gpx").arg(points)),
                    dir.filePath(QStringLiteral("open-logs-%1x%2.gpx").arg(kGpxTracks).arg(kGpxTrackPoints)),
                    kGpxTracks * kGpxTrackPoints};
    if (QFileInfo(files.csv).size() == 0) {
        std::printf("Writing %s ...\n", qPrintable(files.csv));
        writeCsv(files.csv, points);
    }
    if (QFileInfo(files.shp).size() == 0) {
        std::printf("Writing %s ...\n", qPrintable(files.shp));
        // ogr2ogr takes the X and Y columns as the coordinates and keeps only Nom as an attribute.
        const ProcessRun run = runProcess(
            QStringLiteral("ogr2ogr"), {"-f", "ESRI Shapefile", "-overwrite", files.shp, files.csv, "-nln", base,
                                        "-oo", "X_POSSIBLE_NAMES=X", "-oo", "Y_POSSIBLE_NAMES=Y", "-select", "Nom"});
        if (!run.ok) fail(QStringLiteral("ogr2ogr could not write ") + files.shp);
    }
    writeGpx(files.gpx, GpxLayout{points + files.trackPoints, points, kGpxTracks, false, true});
    writeGpx(files.log, GpxLayout{files.trackPoints, 0, kGpxTracks, true});
    return files;
}

}  // namespace sotrix::bench
