#pragma once
// A forked copy of the test with a pipe back to it, for work that may crash, be killed or
// change its process (limits, user).

#include <QByteArray>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <utility>

namespace sotrix::test {

// Writes all of bytes to fd, or as much as it takes.
inline void sendAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0, n = 0; done < bytes.size(); done += n)
        if ((n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done))) <= 0) return;
}

// body runs in the child and may write to the pipe it is given; the child ends with _exit,
// so that nothing of the parent's is cleaned up twice. Every wait lasts a minute at most.
class Child {
public:
    explicit Child(const std::function<void(int)>& body) {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) return;
        if ((pid_ = ::fork()) == 0) {
            ::close(p[0]);
            body(p[1]);
            ::_exit(0);
        }
        ::close(p[1]);
        fd_ = p[0];
    }
    ~Child() {
        kill();
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        if (fd_ >= 0) ::close(fd_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool started() const { return pid_ > 0; }
    void kill() const {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
    }
    // The next byte the child writes; 0 at its end.
    char next() {
        char c = 0;
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 60000) > 0 && ::read(fd_, &c, 1) == 1 ? c : 0;
    }
    // What the child writes until it closes the pipe.
    QByteArray readAll() {
        QByteArray got;
        char buf[4096];
        pollfd p{fd_, POLLIN, 0};
        for (ssize_t n; started() && ::poll(&p, 1, 60000) > 0 && (n = ::read(fd_, buf, sizeof buf)) > 0;) got.append(buf, n);
        return got;
    }
    // Waits for the end, kills the child and returns what it wrote.
    QByteArray finish() {
        if (!started()) return {};
        const QByteArray got = readAll();
        kill();
        int status = 0;
        ::waitpid(std::exchange(pid_, -1), &status, 0);
        exitedCleanly_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return got;
    }
    bool exitedCleanly() const { return exitedCleanly_; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool exitedCleanly_ = false;
};

}  // namespace sotrix::test
