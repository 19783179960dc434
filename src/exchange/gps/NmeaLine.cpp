#include "NmeaLine.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sotrix {

namespace {

speed_t speedOf(int vitesse) {
    switch (vitesse) {
    case 1: return B1200;
    case 2: return B2400;
    case 4: return B9600;
    case 5: return B19200;
    case 6: return B38400;
    case 7: return B57600;
    case 8: return B115200;
    default: return B4800;  // index 3, and the receivers' usual speed otherwise
    }
}

// Opens the terminal at path, non-blocking. -1 when it is none, with `refus` saying why
// (0 for a device that could not be opened). Only a character device is ever opened, and
// what was opened is checked again, in case the name changed in between.
int ouvreTerminal(const QString& device, int& refus) {
    const QByteArray path = QFile::encodeName(device);
    refus = 0;
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        if (errno != EACCES) refus = errno;
        return -1;
    }
    if (!S_ISCHR(st.st_mode)) {
        refus = ENOTTY;
        return -1;
    }
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISCHR(held.st_mode) || !::isatty(fd)) {
        ::close(fd);
        refus = ENOTTY;
        return -1;
    }
    return fd;
}

}  // namespace

int refusPortSerie(const QString& device) {
    int refus = 0;
    const int fd = ouvreTerminal(device, refus);
    if (fd >= 0) ::close(fd);
    return refus;
}

NmeaLine::NmeaLine(const QString& device, int vitesse, bool download) {
    const int fd = ouvreTerminal(device, refus_);
    if (fd < 0) return;
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&tio, speedOf(vitesse));
    ::cfsetospeed(&tio, speedOf(vitesse));
    if (download) {
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 30;
    }
    ::tcsetattr(fd, TCSANOW, &tio);
    fd_ = fd;
}

NmeaLine::~NmeaLine() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace sotrix
