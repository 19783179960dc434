#pragma once
// What a picture of the map is drawn from. A redraw whose state equals the one the
// picture on the screen was drawn from would draw the same picture, and is skipped.

#include "MainView.h"

#include <QSize>

#include <memory>
#include <optional>

#include <sys/types.h>

namespace sotrix {

class Database;

// The workspace's version, seen from a connection of its own kept open between redraws:
// SQLite's data_version moves with every commit made through any other connection, the
// program's own or another program's.
class VeilleBase {
public:
    VeilleBase();
    ~VeilleBase();
    VeilleBase(const VeilleBase&) = delete;
    VeilleBase& operator=(const VeilleBase&) = delete;

    struct Version {
        dev_t dev = 0;
        ino_t ino = 0;
        qint64 connexion = 0;  // a new connection counts afresh
        qint64 donnees = 0;
        bool operator==(const Version&) const = default;
    };
    // None when the file cannot be read now (missing, or locked by a writer).
    std::optional<Version> version(const QString& path);

private:
    std::unique_ptr<Database> db_;
    Version ouverte_;
};

struct EtatDessin {
    ViewState vue;
    QSize pixels;      // the canvas, in its own pixels
    double ratio = 1;  // the screen's pixels per canvas pixel
    bool ref = false, traces = false, waypoints = false;  // the layer boxes
    double facteurTaille = 0;
    qint32 couleur = 0, couleurSel = 0;
    ReferenceLayer couche;
    const void* rendu = nullptr;  // the reference renderer
    qint64 coucheTaille = -1, coucheDate = -1;
    VeilleBase::Version base;
    qint64 image = 0;  // the picture's QImage::cacheKey once drawn: any later paint changes it
    bool operator==(const EtatDessin&) const = default;
};

}  // namespace sotrix
