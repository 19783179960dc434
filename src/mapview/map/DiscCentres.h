#pragma once
// The pixel corners where discs of one stamp are placed, a bit each, over the picture and
// as far around it as the stamp reaches: a disc placed where one is already would change
// nothing. Discs of a stamp of one colour are painted together, as the union of the stamp
// placed at every corner, worked out a row of bits at a time: their cost follows the
// picture's pixels, not how many discs cover each.

#include "DiscStamp.h"

#include <QImage>

#include <cstdint>
#include <utility>
#include <vector>

namespace sotrix {

class DiscCentres {
public:
    // For a picture of width x height pixels and discs whose pixels reach that far from
    // their corner.
    DiscCentres(int width, int height, int reach);

    // Marks the corner (x, y), whole numbers; false when it was marked already or when a
    // disc there would paint no pixel of the picture.
    bool add(double x, double y);
    // Paints the stamp, which must be of one colour, at every corner marked, into image.
    void paintUnion(QImage& image, const DiscStamp& stamp) const;

private:
    using Word = std::uint64_t;
    // dst[X] |= src[X - shift] over the words [first, last] of a row, src taken as zero
    // outside them.
    static void orShifted(Word* dst, const Word* src, int shift, int first, int last);
    // Fills the runs of set bits of a row of the union, the picture's columns, in colour.
    void fillRuns(const Word* bits, QRgb* pixels, int first, int last, QRgb colour) const;

    int width_, height_, margin_, columns_, words_;
    std::vector<Word> bits_;       // rows of the picture and its margin, words_ each
    std::vector<int> firstColumn_, lastColumn_;  // of the corners of each row; first > last when none
    // The first corners marked, painted one at a time when they are all.
    std::vector<std::pair<int, int>> few_;
    bool many_ = false;
};

}  // namespace sotrix
