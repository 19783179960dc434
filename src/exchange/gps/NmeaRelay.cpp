#include "NmeaRelay.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sotrix {

namespace {

using Clock = std::chrono::steady_clock;

// What the relay holds while GPSBabel reads slower than the line brings.
constexpr std::size_t kAvance = 64 * 1024;
// How often the relay looks for its stop and for GPSBabel opening the pipe.
constexpr std::chrono::milliseconds kPas{10};

class Fd {
public:
    Fd() = default;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

int millisecondes(Clock::duration d) {
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(d).count());
}

}  // namespace

NmeaRelay::NmeaRelay(int line, int silenceMs, int limitMs)
    : line_(line), silence_(silenceMs), limit_(limitMs) {
    if (!dir_.isValid()) return;
    const QString fifo = dir_.filePath(QStringLiteral("nmea"));
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0) return;
    path_ = fifo;
    thread_ = std::thread([this] { run(); });
}

NmeaRelay::~NmeaRelay() { finish(); }

NmeaRelay::Outcome NmeaRelay::finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return outcome_;
}

void NmeaRelay::run() {
    // A write to the pipe after GPSBabel closed it fails with EPIPE instead of a signal.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    const QByteArray fifo = QFile::encodeName(path_);
    const auto deadline = Clock::now() + limit_;
    auto lastByte = Clock::now();
    Fd out;
    std::string pending;
    End end = End::Stopped;

    // The writing end opens once GPSBabel has opened (or is opening) the reading one.
    const auto openOut = [&] {
        if (!out) out.reset(::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    };
    // Writes what the pipe takes; false when GPSBabel closed it.
    const auto push = [&] {
        if (!out || pending.empty()) return true;
        const ssize_t n = ::write(out.get(), pending.data(), pending.size());
        if (n > 0) pending.erase(0, static_cast<std::size_t>(n));
        return n >= 0 || errno == EAGAIN || errno == EINTR;
    };

    while (!stop_) {
        const auto now = Clock::now();
        if (now >= deadline) {
            end = End::Limit;
            break;
        }
        if (now >= lastByte + silence_) {
            end = End::Silence;
            break;
        }
        openOut();
        const bool reading = pending.size() < kAvance;
        pollfd fds[2]{};
        nfds_t n = 0;
        if (reading) fds[n++] = {line_, POLLIN, 0};
        if (out && !pending.empty()) fds[n++] = {out.get(), POLLOUT, 0};
        const Clock::duration wait = std::min({deadline - now, lastByte + silence_ - now, Clock::duration(kPas)});
        ::poll(fds, n, millisecondes(wait));
        if (reading && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[4096];
            const ssize_t got = ::read(line_, buffer, sizeof buffer);
            if (got > 0) {
                pending.append(buffer, static_cast<std::size_t>(got));
                outcome_.bytes += got;
                lastByte = Clock::now();
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                end = End::Hangup;
                break;
            }
        }
        if (!push()) break;
    }

    // GPSBabel gets what arrived, then the end of file; a pipe closed before GPSBabel
    // opened it would leave it waiting for a writer.
    while (!stop_ && (!out || !pending.empty())) {
        openOut();
        if (!out) {
            std::this_thread::sleep_for(kPas);
            continue;
        }
        pollfd p{out.get(), POLLOUT, 0};
        ::poll(&p, 1, millisecondes(kPas));
        if (!push()) break;
    }
    outcome_.end = end;
}

}  // namespace sotrix
