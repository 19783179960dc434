// The WMS tool's retrieval against a scripted loopback server: each way a server can
// answer gives its list or its message, and nothing hangs.
#include "FakeHttpServer.h"
#include "FloodServer.h"
#include "PeakMemory.h"
#include "State.h"
#include "WmsClient.h"
#include "Workspace.h"
#include "frmWms.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

#include <gtest/gtest.h>

namespace sotrix {
namespace {

using test::FakeHttpServer;
using test::HttpScript;

// Passed to every frmWms built in this file; the "small delayed pieces" script keeps each of its
// pauses under this delay while the whole transfer lasts longer, so only a per-pause limit can let
// that case through.
constexpr int kDelaiEssaiMs = 300;

// These texts, and the three below, are compared character for character with what the form shows,
// so any change in the form's wording must be made here too.
const QString kConnexion = QStringLiteral("Impossible de se connecter au serveur WMS.");
const QString kRecuperation =
    QStringLiteral("Une erreur est survenue lors de la récupération de la liste des couches disponibles.");
const QString kActualiser =
    QStringLiteral("Vous avez déjà récupèré les couches disponibles.\nVoulez-vous actualiser cette liste ?");
const QString kHorsLigne = QStringLiteral(
    "Vous tentez d'accéder à un serveur WMS alors que vous n'êtes pas connecté à internet.\n¨Voulez-vous continuer ?");

// Builds the smallest capabilities document the tool lists: version 1.1.1, one GetMap format, a
// parent layer carrying EPSG:4326, and one named leaf whose box is 4 to 5 by 50 to 51. The default
// title is the UTF-8 form of the title in kLiege, and the Latin-1 case passes the same title in
// another byte form along with its declared encoding.
QByteArray document(const QByteArray& title = "Li\xC3\xA8ge", const QByteArray& encoding = "UTF-8") {
    return "<?xml version=\"1.0\" encoding=\"" + encoding +
           "\"?>\n<WMT_MS_Capabilities version=\"1.1.1\"><Capability><Request><GetMap><Format>image/png</Format>"
           "</GetMap></Request><Layer><SRS>EPSG:4326</SRS><Layer><Name>l</Name><Title>" +
           title +
           "</Title><LatLonBoundingBox minx=\"4\" miny=\"50\" maxx=\"5\" maxy=\"51\"/></Layer></Layer></Capability>"
           "</WMT_MS_Capabilities>\n";
}

// Wraps a body in an HTTP/1.0 200 reply that declares text/xml; with an empty body it gives the
// head alone.
QByteArray ok(const QByteArray& body) { return test::httpReply("HTTP/1.0 200 OK", "Content-Type: text/xml\r\n", body); }

// Cuts the body into chunks of 50 bytes, each led by its size in hex. A 120-byte body gives "32",
// 50 bytes, "32", 50 bytes, "14", 20 bytes, and then the closing zero chunk.
QByteArray chunked(const QByteArray& body) {
    QByteArray out;
    for (qsizetype at = 0; at < body.size(); at += 50) {
        const QByteArray piece = body.mid(at, 50);
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return test::httpReply("HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\nConnection: close\r\n", out + "0\r\n\r\n");
}

// Gives every test a workspace that reports itself online, plus a new form; the shared server
// answers only the paths a test registers with serve.
class WmsRetrieval : public test::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        // Online by default, so that no test meets the offline question (kHorsLigne) unless it
        // sets reachability to false itself.
        state().reachability = std::make_shared<FixedReachability>(true);
        form = std::make_unique<frmWms>(kDelaiEssaiMs);
    }
    void TearDown() override {
        // The form is destroyed first, while the workspace set up before it still exists.
        form.reset();
        WorkspaceTest::TearDown();
    }

    // Types the address, clicks, and waits for the retrieval to end (at most 10 s).
    void retrieve(const QString& url) {
        form->findChild<QLineEdit*>(QStringLiteral("txtUrl"))->setText(url);
        // The click can stop at a question or a refusal without starting anything, so retrieving()
        // may already be false when waitIdle begins.
        form->cmdRecuperer_Click();
        waitIdle();
    }
    void waitIdle() {
        QElapsedTimer clock;
        clock.start();
        while (form->retrieving() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(form->retrieving()) << "the retrieval hangs";
    }
    QStringList lines() const {
        QStringList out;
        const QAbstractItemModel* model = form->findChild<QListView*>(QStringLiteral("lstLayers"))->model();
        // Returns column 0 of lstLayers in row order, which is what the user sees.
        for (int i = 0; i < model->rowCount(); ++i) out << model->index(i, 0).data().toString();
        return out;
    }

    FakeHttpServer server;
    // Held by pointer so a test can build a new form between cases, or release it and let the
    // window delete itself.
    std::unique_ptr<frmWms> form;
};

// The line for document()'s single leaf: its title, the name of the system for EPSG:4326, and its
// box as X 4 to 5 and Y 50 to 51.
const QString kLiege = QStringLiteral("Liège - projection : WGS 84 - X : 4 ; 5 - Y : 50 ; 51");

TEST_F(WmsRetrieval, EachServerScriptGivesItsListOrItsMessage) {
    struct Case {
        const char* what;
        HttpScript script;
        QStringList lines;
        QString message;        // "" for none
        qint64 floodBytes = 0;  // a body of so many bytes from a server of its own thread instead
    };
    // The same title as a single Latin-1 byte, with the declaration switched to ISO-8859-1; it
    // must give the same kLiege line.
    QByteArray latin = document("Li\xE8ge", "ISO-8859-1");
    // An HTTP/1.0 head with no headers, then a declaration followed by 33 MiB of spaces. The body
    // runs past the 32 MiB the case's name sets as the limit before any markup would close it.
    const QByteArray big = "HTTP/1.0 200 OK\r\n\r\n<?xml version=\"1.0\"?>" + QByteArray(33 * 1024 * 1024, ' ');
    const std::vector<Case> cases{
        {"whole", {{{ok(document())}}}, {kLiege}, {}},
        // The head in one piece (the network layer reports nothing before it is whole),
        // then the document in pieces, each pause shorter than the time-out, all longer.
        {"small delayed pieces", {[] {
             // ok({}) is the head alone, sent as one piece; the document's pieces follow it.
             std::vector<test::HttpPiece> pieces{{ok({})}};
             for (test::HttpPiece& p : test::enMorceaux(document(), 40, 7, 20)) pieces.push_back(p);
             return pieces;
         }()},
         {kLiege}, {}},
        {"chunked", {{{chunked(document())}}}, {kLiege}, {}},
        {"Latin-1", {{{ok(latin)}}}, {kLiege}, {}},
        {"accepts and hangs", {{}, false}, {}, kConnexion},
        {"headers then silence", {{{test::httpReply("HTTP/1.0 200 OK", "", "<?xml")}}, false}, {}, kRecuperation},
        {"404 with xml", {{{test::httpReply("HTTP/1.0 404 Not Found", "", "<?xml version=\"1.0\"?><html/>")}}}, {}, kRecuperation},
        {"exception report",
         {{{ok("<?xml version=\"1.0\"?><ServiceExceptionReport><ServiceException>x</ServiceException>"
               "</ServiceExceptionReport>")}}},
         {},
         kRecuperation},
        {"truncated", {{{ok(document().left(150))}}}, {}, kRecuperation},
        {"no declaration", {{{ok(document().mid(document().indexOf("<WMT")))}}}, {}, kRecuperation},
        {"over 32 MiB", {{{big}}}, {}, kRecuperation},
        {"16 times 32 MiB as fast as the loopback goes", {}, {}, kRecuperation, 16 * kTailleMaxCapabilities},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A server of its own for each case, answering any path with the case's script, so that
        // requests() holds only this case's requests.
        FakeHttpServer one;
        one.serve({}, c.script);
        std::optional<test::FloodServer> flood;
        // Only a flood case starts this server; the address then points to it, and "one" receives
        // nothing.
        if (c.floodBytes > 0) flood.emplace(c.floodBytes);
        // A new form for each case, so a list filled by an earlier case cannot trigger the refresh
        // question.
        form = std::make_unique<frmWms>(kDelaiEssaiMs);
        prompts->clear();
        // Measures memory growth from here on, across the retrieval.
        const test::PeakGrowth peak;
        retrieve(flood ? flood->url(QStringLiteral("/wms?x=1")) : one.url(QStringLiteral("/wms?x=1")));
        // Only flood cases are bounded, since every other case compares 0. The flood sends 16
        // times the limit, but the client may grow by only twice the limit plus 16 MiB.
        EXPECT_LT(flood ? peak.bytes() : 0, 2 * kTailleMaxCapabilities + (16 << 20)) << "the client held more than its limit";
        EXPECT_EQ(lines(), c.lines);
        // An empty expected message means no prompt at all; otherwise exactly one prompt, with
        // that text.
        EXPECT_EQ(prompts->texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (flood) continue;
        ASSERT_FALSE(one.requests().isEmpty());
        // The WMS parameters are joined to the typed query with "&" and sent over HTTP/1.1, and
        // the request must carry an Accept header.
        EXPECT_TRUE(one.requests()[0].startsWith(
            QStringLiteral("GET /wms?x=1&SERVICE=WMS&VERSION=1.1.1&REQUEST=GetCapabilities HTTP/1.1\r\n")))
            << one.requests()[0].toStdString();
        EXPECT_TRUE(one.requests()[0].contains(QStringLiteral("\r\nAccept: */*")));
    }
}

// A server that sends its head at once, then one byte every 5 ms: forever, or bytes
// bytes and the end.
TEST(WmsClientLimit, AReplyThatNeverEndsIsCutByTheOverallLimit) {
    struct Case {
        const char* what;
        int bytes;  // -1: forever
        ReponseWms::Kind kind;
    };
    const std::vector<Case> cases{{"trickles forever", -1, ReponseWms::Kind::Failed},
                                  {"trickles then ends in time", 20, ReponseWms::Kind::Body}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Port 0 lets the system choose a free port; serverPort() then gives it to the client.
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QTimer trickle;
        // A QPointer, so the timer's handler sees null and does nothing once the client's side has
        // closed and the socket is gone.
        QPointer<QTcpSocket> peer;
        int sent = 0;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            peer = server.nextPendingConnection();
            peer->write("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n");
            // One space every 5 ms never leaves the connection silent for long, so only a limit on
            // the whole reply can end the endless case. Twenty spaces take about 100 ms and end in
            // time.
            trickle.start(5);
        });
        QObject::connect(&trickle, &QTimer::timeout, [&] {
            if (!peer) return;
            // In the bounded case, once it has sent c.bytes spaces the server stops and closes,
            // which ends the reply.
            if (c.bytes >= 0 && sent == c.bytes) {
                trickle.stop();
                peer->disconnectFromHost();
                return;
            }
            peer->write(" ");
            ++sent;
        });
        WmsClient client(300, 800);
        std::optional<ReponseWms> outcome;
        // The outcome is set only by finished; the loop below waits for it for at most 5 s.
        QObject::connect(&client, &WmsClient::finished, [&](const ReponseWms& r) { outcome = r; });
        client.get(QStringLiteral("http://127.0.0.1:%1/wms").arg(server.serverPort()));
        QElapsedTimer clock;
        clock.start();
        while (!outcome && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(outcome.has_value()) << "the retrieval hangs";
        EXPECT_EQ(outcome->kind, c.kind);
        if (c.kind == ReponseWms::Kind::Failed) {
            // A failure cut by the limit reads as the same retrieval message the form shows.
            EXPECT_EQ(messageReponseWms(*outcome), kRecuperation);
        }
    }
}

TEST_F(WmsRetrieval, ARedirectIsFollowedAndARefusedPortIsAConnectionError) {
    // A 302 whose Location is relative and brings its own query.
    server.serve(QStringLiteral("/ancien"),
                 {{{test::httpReply("HTTP/1.0 302 Found", "Location: /nouveau?y=2\r\n", "")}}});
    server.serve(QStringLiteral("/nouveau"), {{{ok(document())}}});
    retrieve(server.url(QStringLiteral("/ancien")));
    EXPECT_EQ(lines(), QStringList{kLiege});
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(u'|').toStdString();
    // The network layer may send a request again on a fresh connection when the server
    // closed the one it hoped to reuse: only the order of the paths is fixed.
    ASSERT_GE(server.requests().size(), 2);
    EXPECT_TRUE(server.requests().front().startsWith(QStringLiteral("GET /ancien?SERVICE=WMS&")));
    // The followed address is taken exactly as given: the trailing space after "y=2" shows that no
    // WMS parameters were added to it.
    EXPECT_TRUE(server.requests().back().startsWith(QStringLiteral("GET /nouveau?y=2 ")));
    for (const QString& r : server.requests())
        EXPECT_TRUE(r.startsWith(QStringLiteral("GET /ancien?")) || r.startsWith(QStringLiteral("GET /nouveau?y=2 ")))
            << r.toStdString();

    // The listening server is destroyed at the end of the block, so its port is left with nothing
    // listening on it.
    quint16 closed = 0;
    {
        QTcpServer taken;
        ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
        closed = taken.serverPort();
    }
    prompts->clear();
    // A new form, so the list filled above triggers no refresh question.
    form = std::make_unique<frmWms>(kDelaiEssaiMs);
    // The address has no scheme, so it is taken as http.
    retrieve(QStringLiteral("127.0.0.1:%1/wms").arg(closed));
    EXPECT_EQ(prompts->texts(),
              QStringList{QStringLiteral("Une erreur est survenue lors de la connection au serveur WMS : erreur Winsock "
                                         "n° 1 (Connection refused)")});
}

TEST_F(WmsRetrieval, ASecondClickMidTransferGivesOnlyTheSecondReplyAndClosingStaysSilent) {
    // The slow document has the title "Lent", so if its reply were used the list would show a line
    // other than kLiege.
    server.serve(QStringLiteral("/lent"), {test::enMorceaux(ok(document("Lent")), 0, 20, 50)});
    server.serve(QStringLiteral("/vite"), {{{ok(document())}}});
    auto* url = form->findChild<QLineEdit*>(QStringLiteral("txtUrl"));
    url->setText(server.url(QStringLiteral("/lent")));
    form->cmdRecuperer_Click();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(form->retrieving());
    url->setText(server.url(QStringLiteral("/vite")));
    // A second click while the first transfer is still live gets no question, and only this reply
    // may fill the list.
    form->cmdRecuperer_Click();
    waitIdle();
    // Let the slow server go on writing into the dropped connection.
    clock.restart();
    while (clock.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(lines(), QStringList{kLiege});
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(u'|').toStdString();

    url->setText(server.url(QStringLiteral("/lent")));
    form->cmdRecuperer_Click();
    ASSERT_TRUE(form->retrieving());
    // Released from the fixture, so that the cancel click alone decides the window's fate; the
    // QPointer turns null once it has been deleted.
    QPointer<frmWms> closing = form.release();
    closing->cmdAnnuler_Click();
    EXPECT_FALSE(closing->retrieving());
    // Running the pending deferred deletes must destroy the window that cancelling scheduled for
    // deletion; TearDown then finds the pointer empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull()) << "the window is gone";
    clock.restart();
    while (clock.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The slow server goes on writing after the window is gone, and no message may come of it.
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_F(WmsRetrieval, AnAddressTheToolCannotUseAsksForTheAddress) {
    server.serve({}, {{{ok(document())}}});
    const QString hostPort = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const QString ask = QStringLiteral("Vous devez saisir l'adresse du serveur WMS.");
    struct Case {
        QString typed;
        bool listed;
    };
    const std::vector<Case> cases{
        {QStringLiteral("http://") + hostPort + QStringLiteral("/wms"), true},
        {QStringLiteral("HTTPS://127.0.0.1:99999/wms"), false},
        {QStringLiteral("http://127.0.0.1:0/wms"), false},
        {QStringLiteral("127.0.0.1:99999/wms"), false},
        {QStringLiteral("ftp://") + hostPort + QStringLiteral("/wms"), false},
        {QStringLiteral("file:///tmp/wms"), false},
        {QStringLiteral("gopher://") + hostPort + QStringLiteral("/wms"), false},
        {QStringLiteral("http:///wms"), false},
        {hostPort + QStringLiteral("/wms"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        prompts->clear();
        // Counted before each case, to show that a refused address sends nothing.
        const qsizetype before = server.requests().size();
        // Typing the address empties the list the first case filled, so the later cases meet no
        // refresh question, only the refusal.
        retrieve(c.typed);
        if (c.listed) {
            EXPECT_EQ(lines(), QStringList{kLiege});
            EXPECT_TRUE(prompts->texts().isEmpty());
        } else {
            // Port 99999 or 0, a scheme other than http or https, and a missing host all lead to
            // the same request to type the address.
            EXPECT_EQ(prompts->texts(), QStringList{ask});
            EXPECT_EQ(prompts->prompts().front().icon, Icon::Exclamation);
            EXPECT_TRUE(lines().isEmpty());
            EXPECT_EQ(server.requests().size(), before) << "nothing is asked of any server";
        }
    }
}

TEST_F(WmsRetrieval, TheQuestionsComeInOrderAndNoEndsTheCommand) {
    server.serve({}, {{{ok(document())}}});
    // Offline, No: nothing asked of the server.
    state().reachability = std::make_shared<FixedReachability>(false);
    prompts->answer(Answer::No);
    retrieve(server.url(QStringLiteral("/wms")));
    EXPECT_EQ(prompts->texts(), QStringList{kHorsLigne});
    EXPECT_TRUE(server.requests().isEmpty());
    // Offline, Yes: the retrieval goes on.
    prompts->clear();
    prompts->answer(Answer::Yes);
    // The address is still typed and the list is empty, so the same question comes again; Yes lets
    // the retrieval go on.
    form->cmdRecuperer_Click();
    waitIdle();
    EXPECT_EQ(lines(), QStringList{kLiege});
    // A filled list asks to refresh (and not about the connection); No keeps it.
    prompts->clear();
    prompts->answer(Answer::No);
    // With the list filled, the refresh question comes first, and answering No ends the command
    // even though the workspace is still offline.
    form->cmdRecuperer_Click();
    EXPECT_EQ(prompts->texts(), QStringList{kActualiser});
    EXPECT_EQ(lines(), QStringList{kLiege});
    // Still the one request from the Yes above.
    EXPECT_EQ(server.requests().size(), 1);
    // Typing empties the list; an empty address is refused when online.
    state().reachability = std::make_shared<FixedReachability>(true);
    prompts->clear();
    // An empty address, which also empties the list and the projection box, and which is refused
    // with no question about the connection.
    retrieve({});
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("cboProjection"))->count(), 0);
    EXPECT_EQ(prompts->texts(), QStringList{QStringLiteral("Vous devez saisir l'adresse du serveur WMS.")});
}

}  // namespace
}  // namespace sotrix
