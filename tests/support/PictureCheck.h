#pragma once
// How close the redraw's picture is to the one drawing every row gives. Lines may differ
// from the exact picture's beside what it draws, in a few pixels; discs may be moved by
// less than a pixel, so that along their edges every pixel that differs has a pixel of its
// colour within one pixel in the other picture.

#include <QImage>

namespace sotrix::test {

struct PictureCheck {
    // The pixels that differ, the pixels the exact picture draws (not white), the differing
    // pixels off its drawing (none it draws within one pixel), and those a disc moved by less
    // than a pixel accounts for (within one pixel of the exact picture's discs, the colour of
    // each picture there having a pixel of it within one pixel in the other).
    long long differing = 0, drawn = 0, offDrawing = 0, byDiscs = 0;
    // Identical but for moved discs, and elsewhere differing beside what it draws in at
    // most 0.5 % of the drawn pixels.
    bool faithful() const { return offDrawing == 0 && (differing - byDiscs) * 200 <= drawn; }
};

// discs: the exact picture's discs drawn alone on white, or a null image when it has none.
PictureCheck checkPicture(const QImage& ours, const QImage& exact, const QImage& discs = QImage());

}  // namespace sotrix::test
