/*
 * Checks for a newer program version. update builds the document address from the configured base
 * and sends one GET through the network manager, and a bounded reader collects the body. When the
 * reply finishes, replyFinished accepts only the current reply, checks its status and body, and
 * hands litDocument's result to conclude, which parses and compares the version and may open the
 * download address. Every path that is not abandoned goes through end, which shows a message only
 * for manual checks and then emits finished. abandon detaches and aborts any earlier reply, so its
 * signals no longer reach the checker.
 */
#include "UpdateCheck.h"

#include "Divers.h"
#include "MainView.h"
#include "State.h"
#include "Version.h"
#include "Xml.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace sotrix {

const char* const kMsgMajHorsLigne =
    "Vous tentez d'accéder au serveur de mise à jour alors que vous n'êtes pas connecté à internet.\n"
    "Voulez-vous continuer ?";
const char* const kMsgMajDisponible = "Une mise à jour de sotrix est disponible. Voulez-vous la télécharger ?";
const char* const kMsgMajAucune = "Aucune mise à jour n'est disponible.";
const char* const kMsgMajEchec = "Impossible de se connecter au serveur de mise à jour.";

namespace {

bool webScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

std::optional<qint64> digits(const QString& part) {
    // One to nine digits with no sign or blanks, so the value always fits in qint64; "", "-1",
    // "+2" and "1a" are refused.
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,9}$"));
    if (!re.match(part).hasMatch()) return std::nullopt;
    return part.toLongLong();
}

}  // namespace

std::optional<VersionNumber> litVersion(const QString& text) {
    const QString t = text.trimmed();
    const qsizetype p1 = t.indexOf(QLatin1Char('.'));
    if (p1 < 0) return std::nullopt;
    const qsizetype p2 = t.indexOf(QLatin1Char('.'), p1 + 1);
    const auto major = digits(t.left(p1));
    const auto minor = digits(p2 < 0 ? t.mid(p1 + 1) : t.mid(p1 + 1, p2 - p1 - 1));
    if (!major || !minor) return std::nullopt;
    VersionNumber v{*major, *minor, 0};
    if (p2 >= 0) {
        // The revision is a decimal number: its whole part counts.
        static const QRegularExpression re(QStringLiteral("^([0-9]{1,9})(\\.[0-9]+)?$"));
        const auto m = re.match(t.mid(p2 + 1));
        if (!m.hasMatch()) return std::nullopt;
        // Only the whole part is kept: "11.5" gives 11. "11." is refused because the fraction
        // needs at least one digit.
        v.revision = m.captured(1).toLongLong();
    }
    return v;
}

bool plusRecente(const VersionNumber& v) {
    // The first part that differs decides, so equal versions are not newer. With the program at
    // 2.6.0, version 2.5.9 stops at minor (5 < 6) and is older.
    if (v.major != kVersionMajor) return v.major > kVersionMajor;
    if (v.minor != kVersionMinor) return v.minor > kVersionMinor;
    return v.revision > kVersionRevision;
}

std::optional<QUrl> adresseDocument(const QString& base) {
    QString text = base;
    if (!text.contains(QLatin1String("://"))) text.prepend(QLatin1String("http://"));
    if (!text.endsWith(QLatin1Char('/'))) text += QLatin1Char('/');
    text += QLatin1String("sotrix.xml");
    // StrictMode refuses malformed text instead of repairing it, so a bad base gives nullopt
    // rather than some other address.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !webScheme(url.scheme())) return std::nullopt;
    const int port = url.port();
    // port() is -1 when the address names no port, and that is accepted; an explicit port outside
    // 1..65535 is refused.
    if (port != -1 && (port < 1 || port > 65535)) return std::nullopt;
    return url;
}

std::optional<UpdateDocument> litDocument(const QByteArray& body) {
    // Bytes before the declaration are skipped. A body without "<?xml" is refused even when it
    // would parse as XML.
    const qsizetype start = body.indexOf("<?xml");
    if (start < 0) return std::nullopt;
    XmlDocument doc;
    if (doc.loadBytes(body.constData() + start, std::size_t(body.size() - start)) != XmlLoad::Ok) return std::nullopt;
    const pugi::xml_node root = doc.root();
    if (std::string_view(root.name()) != "sotrix") return std::nullopt;
    const pugi::xml_node version = root.child("version");
    const pugi::xml_node url = root.child("url");
    if (!version || !url) return std::nullopt;
    // child() returns the first element of that name, so any later version or url elements are
    // ignored.
    return UpdateDocument{QString::fromStdString(xmlText(version)).trimmed(),
                          QString::fromStdString(xmlText(url)).trimmed()};
}

// The single-shot timer bounds the whole exchange. Its abort makes the reply finish with an error,
// so replyFinished still runs and the check ends as Failed.
UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent) {
    overall_.setSingleShot(true);
    overall_.setInterval(kOverallTimeoutMs);
    connect(&overall_, &QTimer::timeout, this, [this] {
        if (reply_) reply_->abort();
    });
}

// No reply is left running and connected to a checker that no longer exists.
UpdateChecker::~UpdateChecker() { abandon(); }

void UpdateChecker::setNetworkAccessManager(QNetworkAccessManager* manager) { manager_ = manager; }

void UpdateChecker::setTimeouts(int transferMs, int overallMs) {
    transferMs_ = transferMs;
    overall_.setInterval(overallMs);
}

// A manager is created and owned here when none was set, or when the one that was set has been
// destroyed (the QPointer then reads null).
QNetworkAccessManager& UpdateChecker::manager() {
    if (!manager_) {
        own_ = std::make_unique<QNetworkAccessManager>();
        manager_ = own_.get();
    }
    return *manager_;
}

void UpdateChecker::abandon() {
    overall_.stop();
    // reply_ is cleared and the reply disconnected before abort, so a finished emitted by the
    // abort never reaches replyFinished. The reply is deleted later because it may still be inside
    // one of its own signals.
    if (QNetworkReply* old = reply_) {
        reply_ = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
}

void UpdateChecker::update(bool manual) {
    // Tests run in this order: no server configured, then no connection (a manual check may go on
    // if the user answers Yes), then the address. Each failure ends the check at once through end.
    abandon();
    majManuelle_ = manual;
    const QString base = state().paramUrlUpdate;
    // Skipped shows no message even for a manual check, because end only reports Current and
    // Failed.
    if (base.isEmpty()) return end(Outcome::Skipped);
    if (!connecteInternet()) {
        if (!manual || prompter().ask(QString::fromUtf8(kMsgMajHorsLigne)) != Answer::Yes)
            return end(Outcome::Skipped);
    }
    const std::optional<QUrl> url = adresseDocument(base);
    if (!url) return end(Outcome::Failed);
    // Names under "invalid" never resolve: no lookup leaves the machine for them.
    const QString host = url->host().toLower();
    if (host == QLatin1String("invalid") || host.endsWith(QLatin1String(".invalid"))) return end(Outcome::Failed);

    QNetworkRequest request(*url);
    // The transfer timeout fires when nothing arrives for that long. overall_ limits the exchange
    // however steadily the data comes.
    request.setTransferTimeout(transferMs_);
    QNetworkReply* reply = manager().get(request);
    reply_ = reply;
    // The bounded reader is tied to this reply before any data can arrive.
    corps_.suit(*reply);
    // A body beyond the limit is no version document.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (!corps_.lit(*reply)) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
    // The timer starts only once both handlers are connected.
    overall_.start();
}

void UpdateChecker::replyFinished(QNetworkReply* reply) {
    // A finished signal from a reply that is no longer the current one is ignored.
    if (reply != reply_) return;
    overall_.stop();
    reply_ = nullptr;
    reply->deleteLater();
    // With no status attribute (a reply that is not HTTP) only the network error counts. Otherwise
    // only statuses 200..299 are accepted.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // lit drains the last bytes and fails when the limit was exceeded, so an oversized body counts
    // as a failure even without a network error.
    const bool ok = corps_.lit(*reply) && reply->error() == QNetworkReply::NoError &&
                    (!status.isValid() || (status.toInt() >= 200 && status.toInt() <= 299));
    const QByteArray body = corps_.corps();
    // Emptied so the next check starts with no leftover body.
    corps_.vide();
    conclude(ok ? litDocument(body) : std::nullopt);
}

void UpdateChecker::conclude(const std::optional<UpdateDocument>& document) {
    // A missing document and an unreadable version both end as Failed.
    const std::optional<VersionNumber> version = document ? litVersion(document->version) : std::nullopt;
    if (!version) return end(Outcome::Failed);
    if (!plusRecente(*version)) return end(Outcome::Current);
    // Only a web address is opened: a document could name a local file or a program.
    if (!webScheme(QUrl(document->url, QUrl::StrictMode).scheme())) return end(Outcome::Failed);
    if (prompter().ask(QString::fromUtf8(kMsgMajDisponible)) == Answer::Yes) {
        prompter().openUrl(document->url);
        // After the download page opens, the program quits through the main window's own quit
        // handler.
        if (MainView* main = state().mainView) main->fichierQuitter_Click();
    }
    end(Outcome::Newer);
}

void UpdateChecker::end(Outcome outcome) {
    // A start-up check shows nothing for Current or Failed. The question for Newer was already
    // asked in conclude.
    if (majManuelle_) {
        if (outcome == Outcome::Current)
            prompter().message(QString::fromUtf8(kMsgMajAucune), Icon::Information);
        else if (outcome == Outcome::Failed)
            prompter().message(QString::fromUtf8(kMsgMajEchec), Icon::Exclamation);
    }
    // Emitted only after any message box has been closed.
    emit finished(outcome);
}

}  // namespace sotrix
