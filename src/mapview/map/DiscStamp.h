#pragma once
// A disc as the painter draws it (aliased, outline of a round pen, optional solid fill),
// made once by the painter into a small image and kept as runs of pixels per row around
// its centre, so that every further disc alike is written straight into the picture's
// pixels. The stamp is drawn centred on a pixel corner: a disc placed at the corner
// nearest its centre moves by at most half a pixel each way.

#include <QImage>
#include <QRgb>

#include <vector>

namespace sotrix {

class DiscStamp {
public:
    // A disc of radius with a pen of penWidth (the picture's pixels) in penColour, filled
    // with fillColour when fillSolid.
    DiscStamp(double radius, double penWidth, QRgb penColour, bool fillSolid, QRgb fillColour);

    // A run of pixels of one colour, in columns from the centre's corner.
    struct Run {
        int row, from, to;  // row and columns relative to the centre's corner, to included
        QRgb colour;
    };
    const std::vector<Run>& runs() const { return runs_; }
    // Whether every pixel it paints has one colour: discs of such a stamp paint the union of
    // their pixels, whatever their order.
    bool oneColour() const { return oneColour_; }
    // How far from the centre's corner its pixels reach, in rows or columns.
    int reach() const { return reach_; }

    // The pixel corner where a disc centred at c (the picture's pixels) is placed, as a
    // whole number (a double: far-off centres do not overflow).
    static double corner(double c);
    // Paints the disc whose centre's corner is (x, y) into image (RGB32), clipped to it.
    void paint(QImage& image, int x, int y) const;

private:
    std::vector<Run> runs_;
    bool oneColour_ = true;
    int reach_ = 0;
};

}  // namespace sotrix
