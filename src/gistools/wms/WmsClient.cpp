/*
 * Runs one WMS capabilities download at a time and reports it through a single finished signal.
 * get drops any running reply, starts both timers and reads the body into corps_ as it arrives.
 * onData, onFinished and onTimeout all end through end(), which drops the reply, empties the
 * buffer and emits the outcome.
 */
#include "WmsClient.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <utility>

namespace sotrix {

// Body and Failed share the generic listing message; only NoConnection and NetworkError have their
// own.
QString messageReponseWms(const ReponseWms& r) {
    switch (r.kind) {
    case ReponseWms::Kind::NoConnection: return QStringLiteral("Impossible de se connecter au serveur WMS.");
    case ReponseWms::Kind::NetworkError:
        return QStringLiteral("Une erreur est survenue lors de la connection au serveur WMS : erreur Winsock n° ") +
               QString::number(r.error) + QStringLiteral(" (") + r.errorString + u')';
    default:
        return QStringLiteral("Une erreur est survenue lors de la récupération de la liste des couches disponibles.");
    }
}

WmsClient::WmsClient(int timeoutMs, int overallMs, QObject* parent) : QObject(parent) {
    // Both timers are single-shot and share onTimeout. timer_ covers inactivity and restarts on
    // each sign of life; overall_ covers the whole exchange and is started only by get.
    for (auto [timer, ms] : {std::pair{&timer_, timeoutMs}, {&overall_, overallMs}}) {
        timer->setSingleShot(true);
        timer->setInterval(ms);
        connect(timer, &QTimer::timeout, this, &WmsClient::onTimeout);
    }
}

WmsClient::~WmsClient() { drop(); }

void WmsClient::get(const QString& url) {
    drop();
    // Reset for each request; onTimeout uses it to tell NoConnection from Failed.
    received_ = false;
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Accept", "*/*");
    // Redirects are followed, except from HTTPS to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = manager_.get(request);
    corps_.suit(*reply_);
    // Headers count as a reply: the inactivity timer restarts, and a later time-out is Failed
    // rather than NoConnection.
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        received_ = true;
        timer_.start();
    });
    connect(reply_, &QNetworkReply::readyRead, this, &WmsClient::onData);
    connect(reply_, &QNetworkReply::finished, this, &WmsClient::onFinished);
    timer_.start();
    overall_.start();
}

void WmsClient::abort() { drop(); }

// Disconnects before aborting, so that the dropped reply ends without an outcome.
void WmsClient::drop() {
    timer_.stop();
    overall_.stop();
    if (!reply_) return;
    QNetworkReply* r = reply_;
    reply_ = nullptr;
    r->disconnect(this);
    r->abort();
    // Deleted later, because drop can run from inside the reply's own readyRead or finished
    // handlers.
    r->deleteLater();
}

void WmsClient::onData() {
    const qsizetype before = corps_.corps().size();
    // lit returns false once the body passes its cap, which ends the request as Failed.
    const bool within = corps_.lit(*reply_);
    if (corps_.corps().size() > before) received_ = true;
    timer_.start();
    if (!within) end({ReponseWms::Kind::Failed, {}, 0, {}});
}

void WmsClient::onTimeout() {
    end({received_ ? ReponseWms::Kind::Failed : ReponseWms::Kind::NoConnection, {}, 0, {}});
}

void WmsClient::onFinished() {
    if (!reply_) return;
    const bool within = corps_.lit(*reply_);
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    ReponseWms out;
    if (status.isValid()) {
        const int code = status.toInt();
        // Body needs a 2xx status, no network error and a body within the cap; any other reply
        // with a status keeps the default Failed, e.g. a 404.
        if (code >= 200 && code < 300 && reply_->error() == QNetworkReply::NoError && within) {
            out.kind = ReponseWms::Kind::Body;
            out.body = corps_.corps();
        }
    } else if (reply_->error() != QNetworkReply::NoError) {
        out.kind = ReponseWms::Kind::NetworkError;
        out.error = int(reply_->error());
        out.errorString = reply_->errorString();
    }
    end(std::move(out));
}

void WmsClient::end(ReponseWms outcome) {
    // The reply is dropped first, so busy() is already false when finished is emitted.
    drop();
    corps_.vide();
    emit finished(outcome);
}

}  // namespace sotrix
