#pragma once
// How much the process's peak resident memory grew over a stretch of a test. The kernel's
// peak is reset where the stretch starts, so that an earlier peak hides nothing.

#include <QtGlobal>

namespace sotrix::test {

class PeakGrowth {
public:
    PeakGrowth();
    // The peak since construction less the resident memory then, in bytes.
    qint64 bytes() const;

private:
    qint64 start_ = 0;
};

}  // namespace sotrix::test
