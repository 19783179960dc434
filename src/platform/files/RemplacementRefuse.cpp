#include "RemplacementRefuse.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace sotrix {

namespace {

// The inode flags of the file at nom; 0 where they cannot be read (a file the process
// may not read, a file system without them).
int drapeaux(const QByteArray& nom) {
    struct Descripteur {
        int fd;
        ~Descripteur() {
            if (fd >= 0) ::close(fd);
        }
    } d{::open(nom.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC)};
    int flags = 0;
    return d.fd >= 0 && ::ioctl(d.fd, FS_IOC_GETFLAGS, &flags) == 0 ? flags : 0;
}

}  // namespace

int refusRemplacement(const QString& path, const struct stat& st) {
    const QByteArray nom = QFile::encodeName(path);
    if ((drapeaux(nom) & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0) return EPERM;
    const uid_t moi = ::geteuid();
    if (moi == 0 || st.st_uid == moi) return 0;
    struct stat dossier {};
    if (::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &dossier) != 0) return 0;
    return (dossier.st_mode & S_ISVTX) != 0 && dossier.st_uid != moi ? EPERM : 0;
}

}  // namespace sotrix
