#pragma once
// The full view of a workspace redrawn on canvases of a 1920 x 1080 and a 3840 x 2160
// screen, against its floor (the same rows read through sqlite3) at each size, with the
// 4K redraw against the 1080 one; the picture is checked once at each size against the
// one QPainter draws disc by disc, whose time is shown beside.

#include "MapData.h"

#include <QString>

namespace sotrix {
class frmAccueil;
}

namespace sotrix::bench {

// True when the pictures are faithful to the exact ones.
bool compareScreenSizes(frmAccueil& form, const MapData& data, const QString& databasePath);

}  // namespace sotrix::bench
