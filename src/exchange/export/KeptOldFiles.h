#pragma once
// The old files of a save, each kept under a second name (a hard link) from just before
// the rename that replaces it until every file of the save is in place: when a rename
// fails, every file already replaced is put back, the same file with its contents and
// rights, and a new file put where nothing stood goes, so that a set is all old or all
// new. The second name is fixed by the final one and starts with a dot (keptPath), so
// that the next save to that name removes what a killed one left; it is held (locked)
// while kept, so that a save starting meanwhile does not take it for a leftover.

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <vector>

namespace sotrix {

class KeptOldFiles {
public:
    KeptOldFiles() = default;
    ~KeptOldFiles();
    KeptOldFiles(const KeptOldFiles&) = delete;
    KeptOldFiles& operator=(const KeptOldFiles&) = delete;

    // Right before the new file dev/ino is renamed over target (path to the user), keeps
    // what stands there. A file that takes no second name (a file system without hard
    // links) is not kept: what the kernel would refuse is checked before the renames.
    void keep(const QString& path, const QString& target, dev_t dev, ino_t ino);
    // After a failed rename: puts back, last first, each file replaced since its keep();
    // returns the names of those that could not be put back.
    QStringList putBack();
    // Once every file is in place: drops the second names.
    void drop();

private:
    enum class Stood { File, Nothing, Unknown };
    struct Old {
        QString path, target, kept;
        dev_t dev;  // the new file
        ino_t ino;
        Stood stood;
        int fd = -1;  // holds the kept name
    };
    std::vector<Old> olds_;
};

}  // namespace sotrix
