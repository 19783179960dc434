#include "CorpsBorne.h"

#include <QNetworkReply>

#include <algorithm>

namespace sotrix {
namespace {

// What the reply may hold before its bytes are taken.
constexpr qint64 kTamponReponse = 256 * 1024;

}  // namespace

// The body's room is taken whole at the start, so that it never moves as it grows: a
// move would hold the old copy and the new at once. Pages not yet written cost no memory.
void CorpsBorne::suit(QNetworkReply& reply) {
    vide();
    body_.reserve(cap_ + 1);
    reply.setReadBufferSize(kTamponReponse);
}

bool CorpsBorne::lit(QNetworkReply& reply) {
    const qsizetype held = body_.size();
    const qint64 n = std::min(reply.bytesAvailable(), cap_ + 1 - held);
    if (n > 0) {
        body_.resize(held + n);
        body_.resize(held + std::max<qint64>(0, reply.read(body_.data() + held, n)));
    }
    return body_.size() <= cap_;
}

}  // namespace sotrix
