#pragma once
// Carries an NMEA receiver's sentences from its line to GPSBabel through a named pipe in
// a private temporary folder, and closes the pipe after a silence or at a time limit.
// GPSBabel reads its input until end of file: a receiver that keeps sending would never
// give one, so the relay ends it, and GPSBabel turns what arrived into GPX.

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace sotrix {

class NmeaRelay {
public:
    enum class End {
        Silence,  // nothing came for the silence
        Limit,    // the time limit came first
        Hangup,   // the line went away (a port closed, a device unplugged)
        Stopped   // stopped by finish() first (GPSBabel ended on its own)
    };
    struct Outcome {
        End end = End::Stopped;
        qint64 bytes = 0;  // received from the line
    };

    // Starts relaying from `line` (an open, non-blocking terminal this object does not own).
    NmeaRelay(int line, int silenceMs, int limitMs);
    // Stops the relay when finish() was not called.
    ~NmeaRelay();
    NmeaRelay(const NmeaRelay&) = delete;
    NmeaRelay& operator=(const NmeaRelay&) = delete;

    // Whether the pipe could be made; GPSBabel reads it at path().
    bool ready() const { return !path_.isEmpty(); }
    const QString& path() const { return path_; }

    // Stops the relay (at once, once GPSBabel has ended) and says how it ended.
    Outcome finish();

private:
    void run();

    const int line_;
    const std::chrono::milliseconds silence_;
    const std::chrono::milliseconds limit_;
    QTemporaryDir dir_;
    QString path_;
    std::atomic<bool> stop_{false};
    Outcome outcome_;
    std::thread thread_;
};

}  // namespace sotrix
