#pragma once
// What the kernel refuses when a rename puts another file over an existing one, told
// before anything is replaced: a file marked append-only or immutable, and, in a sticky
// folder (as /tmp), a file that is neither the process's own nor in a folder of its own,
// for a process other than root.

#include <QString>

#include <sys/stat.h>

namespace sotrix {

// 0 when a rename may put a file over the regular file at path (no link), whose stat is
// st; else the error number the rename would fail with.
int refusRemplacement(const QString& path, const struct stat& st);

}  // namespace sotrix
