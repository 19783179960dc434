#include "EtatDessin.h"

#include "Database.h"

#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

namespace sotrix {

VeilleBase::VeilleBase() = default;
VeilleBase::~VeilleBase() = default;

std::optional<VeilleBase::Version> VeilleBase::version(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        db_.reset();
        return std::nullopt;
    }
    try {
        // A file put in place of the one open (a compaction renames its copy over it).
        if (!db_ || st.st_dev != ouverte_.dev || st.st_ino != ouverte_.ino) {
            db_.reset();
            db_ = std::make_unique<Database>(path);
            // A writer's lock answers at once: the redraw then happens, and waits, as ever.
            sqlite3_busy_handler(db_->handle(), nullptr, nullptr);
            ouverte_ = {st.st_dev, st.st_ino, ouverte_.connexion + 1, 0};
        }
        Version v = ouverte_;
        v.donnees = db_->scalar(QStringLiteral("pragma data_version")).toLongLong();
        return v;
    } catch (const DbError&) {
        db_.reset();
        return std::nullopt;
    }
}

}  // namespace sotrix
