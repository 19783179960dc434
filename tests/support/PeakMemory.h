#pragma once
// How much the process's peak resident memory grew since construction. The kernel's peak
// is reset then ("5" in clear_refs), so that an earlier peak hides nothing.

#include <QFile>

namespace sotrix::test {

class PeakGrowth {
public:
    PeakGrowth() {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        reset_ = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1 && clear.flush();
        start_ = status("VmRSS");
    }
    // In bytes; a peak that could not be reset counts whole.
    qint64 bytes() const { return status("VmHWM") - (reset_ ? start_ : 0); }

private:
    // A "Name:   123 kB" line of /proc/self/status, in bytes.
    static qint64 status(const QByteArray& name) {
        QFile file(QStringLiteral("/proc/self/status"));
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const qsizetype at = text.indexOf('\n' + name + ':');
        return at < 0 ? -1 : text.mid(at + name.size() + 2, 32).trimmed().split(' ').value(0).toLongLong() * 1024;
    }

    bool reset_ = false;
    qint64 start_ = 0;
};

}  // namespace sotrix::test
