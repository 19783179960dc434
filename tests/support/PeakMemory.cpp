#include "PeakMemory.h"

#include <QFile>

#include <gtest/gtest.h>

namespace sotrix::test {
namespace {

// A "Name:   123 kB" line of /proc/self/status, in bytes; -1 when missing.
qint64 status(const QByteArray& name) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(name + ':')) return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

}  // namespace

PeakGrowth::PeakGrowth() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // "5" sets the peak back to the resident memory of the moment.
    EXPECT_TRUE(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1 && clear.flush()) << "the peak cannot be reset";
    start_ = status("VmRSS");
    EXPECT_GT(start_, 0);
}

qint64 PeakGrowth::bytes() const { return status("VmHWM") - start_; }

}  // namespace sotrix::test
