/*
 * Marks disc corners as bits in rows that extend the picture by margin_ on every side, so column c
 * of a row is picture column c - margin_. add sets a corner's bit and keeps the first kFewDiscs
 * corners aside. paintUnion either stamps those few one at a time or, once more are marked, builds
 * each picture row of the union from shifted copies of the corner rows with orShifted. fillRuns
 * then writes each run of set bits into the image once, however many discs overlap there.
 */
#include "DiscCentres.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace sotrix {

namespace {
// Up to this many discs are painted one at a time: fewer than the union's rows would cost.
constexpr size_t kFewDiscs = 64;
constexpr int kWordBits = 64;
}  // namespace

// Rows and columns reach margin_ past each edge, and words_ rounds a row up: width 100 and reach
// 10 give 120 columns in 2 words. firstColumn_ starts above lastColumn_, so every row reads as
// empty.
DiscCentres::DiscCentres(int width, int height, int reach)
    : width_(width), height_(height), margin_(reach), columns_(width + 2 * reach),
      words_((width + 2 * reach + kWordBits - 1) / kWordBits),
      bits_(size_t(height + 2 * reach) * size_t(words_), 0),
      firstColumn_(size_t(height + 2 * reach), std::numeric_limits<int>::max()),
      lastColumn_(size_t(height + 2 * reach), -1) {}

bool DiscCentres::add(double x, double y) {
    const double column = x + margin_, row = y + margin_;
    // The negated test also turns away NaN. The corner is whole, so the casts below are exact.
    if (!(column >= 0 && row >= 0 && column < columns_ && row < height_ + 2 * margin_)) return false;
    const int c = int(column), r = int(row);
    Word& word = bits_[size_t(r) * size_t(words_) + size_t(c / kWordBits)];
    const Word bit = Word(1) << (c % kWordBits);
    if (word & bit) return false;
    word |= bit;
    firstColumn_[size_t(r)] = std::min(firstColumn_[size_t(r)], c);
    lastColumn_[size_t(r)] = std::max(lastColumn_[size_t(r)], c);
    // few_ holds every corner only while there are at most kFewDiscs of them; the next one sets
    // many_, and few_ is no longer painted.
    if (few_.size() < kFewDiscs)
        few_.emplace_back(int(x), int(y));
    else
        many_ = true;
    return true;
}

void DiscCentres::orShifted(Word* dst, const Word* src, int shift, int first, int last) {
    // Whole words and bits of the shift, towards higher columns or lower ones.
    const int whole = (shift >= 0 ? shift : -shift) / kWordBits, part = (shift >= 0 ? shift : -shift) % kWordBits;
    // Words outside [first, last] read as zero, so bits carried past the range are dropped.
    auto at = [&](int i) { return i >= first && i <= last ? src[i] : Word(0); };
    if (shift >= 0) {
        for (int i = first; i <= last; ++i) {
            const int j = i - whole;
            // Shift 70 gives whole 1 and part 6: word i takes src[i-1] moved up 6 bits plus the
            // top 6 bits of src[i-2]. Part 0 takes the word as it is, since shifting by 64 bits is
            // undefined.
            dst[i] |= part ? (at(j) << part) | (at(j - 1) >> (kWordBits - part)) : at(j);
        }
    } else {
        for (int i = first; i <= last; ++i) {
            const int j = i + whole;
            dst[i] |= part ? (at(j) >> part) | (at(j + 1) << (kWordBits - part)) : at(j);
        }
    }
}

void DiscCentres::fillRuns(const Word* bits, QRgb* pixels, int first, int last, QRgb colour) const {
    // The union's columns that are the picture's.
    const int begin = std::max(margin_, first * kWordBits), end = std::min(margin_ + width_, (last + 1) * kWordBits);
    int x = begin;
    while (x < end) {
        int i = x / kWordBits;
        // Bits below x in its word are cleared, so the search starts at x.
        Word w = bits[i] & (~Word(0) << (x % kWordBits));
        while (w == 0 && ++i <= last) w = bits[i];
        if (w == 0) return;
        const int start = i * kWordBits + std::countr_zero(w);
        if (start >= end) return;
        // The inverted bits find the first clear column after start, where the run stops; if none
        // is found up to last, the run goes on to end.
        w = ~bits[i] & (~Word(0) << (start % kWordBits));
        while (w == 0 && ++i <= last) w = ~bits[i];
        const int stop = w == 0 ? end : std::min(end, i * kWordBits + std::countr_zero(w));
        std::fill(pixels + (start - margin_), pixels + (stop - margin_), colour);
        x = stop;
    }
}

void DiscCentres::paintUnion(QImage& image, const DiscStamp& stamp) const {
    if (!many_) {
        for (const auto& [x, y] : few_) stamp.paint(image, x, y);
        return;
    }
    const std::vector<DiscStamp::Run>& runs = stamp.runs();
    if (runs.empty()) return;
    // Rows of the union are ORs of a row of corners shifted by every column of a run: with
    // the row ORed with itself shifted by 1, 2, 4... (level k covers 2^k columns), any run
    // takes two shifts of one level.
    int longest = 1;
    for (const DiscStamp::Run& r : runs) longest = std::max(longest, r.to - r.from + 1);
    // A longest run of 13 gives bit_width 4, so the levels are 1, 2, 4 and 8 columns wide.
    const int levels = std::bit_width(unsigned(longest));
    // level is reused for every row without clearing; words outside a row's range keep older bits,
    // which orShifted never reads.
    std::vector<Word> level(size_t(levels) * size_t(words_));
    std::vector<Word> painted(size_t(height_) * size_t(words_), 0);
    std::vector<int> firstWord(size_t(height_), words_), lastWord(size_t(height_), -1);
    const int rows = height_ + 2 * margin_;
    for (int row = 0; row < rows; ++row) {
        if (firstColumn_[size_t(row)] > lastColumn_[size_t(row)]) continue;
        // The words the row's discs can reach, and those its levels spread to on the way.
        const int first = std::max(0, (firstColumn_[size_t(row)] - margin_) / kWordBits);
        const int last = std::min(words_ - 1, (lastColumn_[size_t(row)] + 2 * margin_) / kWordBits);
        const Word* corners = bits_.data() + size_t(row) * size_t(words_);
        std::copy(corners + first, corners + last + 1, level.begin() + first);
        for (int k = 1; k < levels; ++k) {
            Word* next = level.data() + size_t(k) * size_t(words_);
            const Word* previous = next - words_;
            std::copy(previous + first, previous + last + 1, next + first);
            // A bit at c in level k stands for a corner anywhere in c-2^k+1..c.
            orShifted(next, previous, 1 << (k - 1), first, last);
        }
        for (const DiscStamp::Run& r : runs) {
            const int y = row - margin_ + r.row;
            if (y < 0 || y >= height_) continue;
            // k picks the widest level no longer than the run. A run of 13 takes the 8-wide level,
            // placed at from and at to-7; the two overlap and cover from..to exactly. A run of
            // exactly 2^k needs only one shift.
            const int length = r.to - r.from + 1, k = std::bit_width(unsigned(length)) - 1;
            const Word* spread = level.data() + size_t(k) * size_t(words_);
            Word* out = painted.data() + size_t(y) * size_t(words_);
            orShifted(out, spread, r.from, first, last);
            if (length > (1 << k)) orShifted(out, spread, r.to + 1 - (1 << k), first, last);
            firstWord[size_t(y)] = std::min(firstWord[size_t(y)], first);
            lastWord[size_t(y)] = std::max(lastWord[size_t(y)], last);
        }
    }
    const QRgb colour = runs.front().colour;
    uchar* pixels = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = 0; y < height_; ++y)
        if (firstWord[size_t(y)] <= lastWord[size_t(y)])
            fillRuns(painted.data() + size_t(y) * size_t(words_), reinterpret_cast<QRgb*>(pixels + y * stride),
                     firstWord[size_t(y)], lastWord[size_t(y)], colour);
}

}  // namespace sotrix
