#pragma once
// The signals the program sets before anything else runs.

namespace sotrix {

// Ignores SIGXFSZ, so that a write past a file-size limit (ulimit -f) fails with EFBIG,
// as on a full disk, and goes down the failure path of the save, the import or the
// compaction that made it, instead of ending the program.
void ignoreLimiteTailleFichier();

}  // namespace sotrix
