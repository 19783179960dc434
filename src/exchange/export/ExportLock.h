#pragma once
// The advisory lock by which a live export holds its files, so that another export does
// not take them for what a killed one left.

#include <sys/file.h>

#include <cerrno>

namespace sotrix {

// An exclusive lock without waiting: 0, or the error number (EWOULDBLOCK: held elsewhere).
inline int lockNow(int fd) {
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

}  // namespace sotrix
