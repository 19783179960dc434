/*
 * Keeps each old file of a save under a hard-linked second name just before its rename, puts them
 * back in reverse order when a later rename fails, and removes the second names once every file is
 * in place. keep() records what stood at the target; putBack() compares the new file's device and
 * inode with what now stands there to tell whether that rename happened.
 */
#include "KeptOldFiles.h"

#include "ExportFiles.h"
#include "ExportLock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace sotrix {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

}  // namespace

KeptOldFiles::~KeptOldFiles() {
    for (const Old& o : olds_)
        if (o.fd >= 0) ::close(o.fd);
}

void KeptOldFiles::keep(const QString& path, const QString& target, dev_t dev, ino_t ino) {
    Old o{path, target, keptPath(target), dev, ino, Stood::Unknown};
    const QByteArray kept = native(o.kept);
    if (::link(native(target).constData(), kept.constData()) == 0) {
        o.stood = Stood::File;
        // Held where it may be read and no other program locks the old file.
        o.fd = ::open(kept.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        // The lock is kept only when taken at once; otherwise the descriptor is closed and the
        // kept name stays unheld.
        if (o.fd >= 0 && lockNow(o.fd) != 0) ::close(std::exchange(o.fd, -1));
    } else if (errno == ENOENT) {
        o.stood = Stood::Nothing;
    }
    olds_.push_back(std::move(o));
}

QStringList KeptOldFiles::putBack() {
    QStringList lost;
    for (auto o = olds_.rbegin(); o != olds_.rend(); ++o) {
        const QByteArray target = native(o->target), kept = native(o->kept);
        struct stat now {};
        // The rename already took place only when the new file's identity now stands at the
        // target.
        const bool replaced = ::lstat(target.constData(), &now) == 0 && now.st_dev == o->dev && now.st_ino == o->ino;
        bool back = true;
        if (!replaced) {
            // Not yet replaced: the old file is still at its name, so only the second name goes.
            if (o->stood == Stood::File) ::unlink(kept.constData());
        } else if (o->stood == Stood::File) {
            back = std::rename(kept.constData(), target.constData()) == 0;
        } else {
            back = o->stood == Stood::Nothing && ::unlink(target.constData()) == 0;
        }
        if (!back) lost.prepend(o->path);
    }
    return lost;
}

void KeptOldFiles::drop() {
    for (const Old& o : olds_)
        if (o.stood == Stood::File) ::unlink(native(o.kept).constData());
}

}  // namespace sotrix
