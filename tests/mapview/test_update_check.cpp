// The update check against a scripted server on 127.0.0.1, from the menu and at start-up.
#include "Database.h"
#include "FloodServer.h"
#include "PeakMemory.h"
#include "State.h"
#include "SettingsDefaults.h"
#include "UpdateCheck.h"
#include "test_fixture.h"
#include "test_update_server.h"

#include <QAction>
#include <QApplication>
#include <QTcpServer>
#include <QtTest/QTest>

#include <functional>

namespace sotrix::test {
namespace {

using Outcome = UpdateChecker::Outcome;

// Used as the download address in update documents and compared with the OpenUrl prompt's text.
const QString kDownload = QStringLiteral("http://127.0.0.1:1/sotrix-2.7.tar.gz");

class UpdateCheck : public MapviewTest {
protected:
    void SetUp() override {
        MapviewTest::SetUp();
        // With this off, Qt does not quit the event loop when the form hides after a newer version
        // is accepted.
        QApplication::setQuitOnLastWindowClosed(false);
        // The tests start online. The short timeouts let the hang and trickle cases finish inside
        // check()'s 5-second wait.
        state().reachability = std::make_shared<FixedReachability>(true);
        checker().setNetworkAccessManager(&manager);
        checker().setTimeouts(300, 1000);
        // Every finished signal is recorded, so a check that reports twice shows up as two
        // outcomes.
        QObject::connect(&checker(), &UpdateChecker::finished, &checker(),
                         [this](Outcome o) { outcomes.push_back(o); });
        state().paramUrlUpdate = server.base(QStringLiteral("/maj"));
    }

    UpdateChecker& checker() { return form->updateChecker(); }

    // Runs one check and waits for its end.
    std::vector<Outcome> check(bool manual) {
        // Clearing first leaves only this check's outcomes, and the caller compares the whole
        // vector, so a duplicate arriving in time fails the test.
        outcomes.clear();
        checker().update(manual);
        // A timeout only fails the expectation. The empty vector returned then also fails the
        // caller's comparison.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !outcomes.empty(); }, 5000));
        return outcomes;
    }

    // A network manager that, per the case list below, fails any host but 127.0.0.1.
    LoopbackOnlyManager manager;
    ScriptedHttpServer server;
    std::vector<Outcome> outcomes;
};

TEST_F(UpdateCheck, EveryFailureWarnsOnceFromTheMenuAndSaysNothingAtStartUp) {
    QTcpServer closed;
    // Port 0 lets the system choose a free port. Closing it right away leaves a port that refuses
    // connections.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 refusedPort = closed.serverPort();
    closed.close();
    // The flood body is 256 times the checker's body limit.
    FloodServer flood(256 * UpdateChecker::kMaxBody);

    struct Case {
        const char* name;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"malformed", [&] { server.serve({200, "<?xml version=\"1.0\"?><sotrix><version>3.0</version><url>x</url>"}); }},
        {"no url", [&] { server.serve({200, "<?xml version=\"1.0\"?><sotrix><version>3.0</version></sotrix>"}); }},
        {"no declaration", [&] { server.serve({200, "<sotrix><version>3.0</version><url>http://a/</url></sotrix>"}); }},
        {"bad version", [&] { server.serve({200, updateDocument(QStringLiteral("3"), kDownload)}); }},
        {"404 with a newer document", [&] { server.serve({404, updateDocument(QStringLiteral("9.0"), kDownload)}); }},
        {"file download address",
         [&] { server.serve({200, updateDocument(QStringLiteral("9.0"), QStringLiteral("file:///bin/sh"))}); }},
        {"hang", [&] { server.mode = ScriptedHttpServer::Mode::Silent; }},
        {"trickle past the overall limit", [&] { server.mode = ScriptedHttpServer::Mode::Trickle; }},
        {"closed at once", [&] { server.mode = ScriptedHttpServer::Mode::CloseAtOnce; }},
        {"refused port",
         [&] { state().paramUrlUpdate = QStringLiteral("http://127.0.0.1:%1/maj").arg(refusedPort); }},
        {"invalid port", [&] { state().paramUrlUpdate = QStringLiteral("http://127.0.0.1:99999/maj"); }},
        // The test's network access manager fails any host but 127.0.0.1: a reserved name
        // is refused before any lookup.
        {"reserved host", [&] { state().paramUrlUpdate = QString::fromLatin1(defaut::urlUpdate); }},
        {"a body far past the limit, as fast as the loopback goes",
         [&] { state().paramUrlUpdate = flood.url(QStringLiteral("/maj")); }},
    };
    for (const Case& c : cases) {
        for (const bool manual : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (manual ? " (menu)" : " (start-up)"));
            // The address is reset before each script, since several scripts replace it.
            state().paramUrlUpdate = server.base(QStringLiteral("/maj"));
            c.script();
            prompts->clear();
            // Memory growth during the check must stay under twice kMaxBody plus 16 << 20 =
            // 16,777,216 bytes.
            const PeakGrowth peak;
            EXPECT_EQ(check(manual), std::vector<Outcome>{Outcome::Failed});
            EXPECT_LT(peak.bytes(), 2 * UpdateChecker::kMaxBody + (16 << 20)) << "the check held more than its limit";
            // Start-up waits a further 400 ms so that a late prompt would still be caught.
            QTest::qWait(manual ? 0 : 400);  // nothing comes later either
            EXPECT_EQ(prompts->texts(),
                      manual ? QStringList{QString::fromUtf8(kMsgMajEchec)} : QStringList());
            if (manual) {
                EXPECT_EQ(prompts->prompts()[0].icon, Icon::Exclamation);
            }
        }
    }
    // No failure takes the path that hides the form.
    EXPECT_TRUE(form->isVisible());
}

TEST_F(UpdateCheck, SameVersionIsToldOnlyFromTheMenu) {
    // In pieces and with the revision as a decimal number: 2.6.11.5 is 2.6.11.
    server.serve({200, updateDocument(QStringLiteral("2.6.11.5"), kDownload), 5, 30});
    // From the menu, an equal version is reported as such with an information icon. From start-up,
    // the same outcome prompts nothing.
    EXPECT_EQ(check(true), std::vector<Outcome>{Outcome::Current});
    ASSERT_EQ(prompts->texts(), QStringList{QString::fromUtf8(kMsgMajAucune)});
    EXPECT_EQ(prompts->prompts()[0].icon, Icon::Information);
    prompts->clear();
    EXPECT_EQ(check(false), std::vector<Outcome>{Outcome::Current});
    EXPECT_TRUE(prompts->prompts().empty());
}

TEST_F(UpdateCheck, NewerVersionOpensTheAddressAndQuits) {
    server.serve({200, updateDocument(QStringLiteral("2.7"), kDownload)});
    prompts->answer(Answer::Yes);
    // Yes to the first prompt leads to an OpenUrl prompt carrying the download address, and the
    // form hides.
    EXPECT_EQ(check(true), std::vector<Outcome>{Outcome::Newer});
    ASSERT_EQ(prompts->prompts().size(), 2u);
    EXPECT_EQ(prompts->prompts()[0].text, QString::fromUtf8(kMsgMajDisponible));
    EXPECT_EQ(prompts->prompts()[0].buttons, Buttons::YesNo);
    EXPECT_EQ(prompts->prompts()[1].kind, PromptKind::OpenUrl);
    EXPECT_EQ(prompts->prompts()[1].text, kDownload);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(UpdateCheck, NewerVersionWithUnsavedDataLetsTheUserStay) {
    insertWaypoint(QStringLiteral("Borne"), 150000, 170000);
    form->majListes();
    // Marks the waypoints as unsaved, which adds a confirmation after Yes. No there keeps the form
    // open and its list intact.
    state().modifWaypoints = true;
    server.serve({200, updateDocument(QStringLiteral("3.0.0"), kDownload)});
    prompts->answer(Answer::Yes);  // download
    prompts->answer(Answer::No);   // quit anyway?
    EXPECT_EQ(check(true), std::vector<Outcome>{Outcome::Newer});
    EXPECT_EQ(prompts->prompts().back().text,
              QStringLiteral("Les Waypoints et/ou les Traces en cours n'ont pas été enregistrés.\n"
                             "Voulez-vous néanmoins continuer ?"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(list("lstWaypoint")->count(), 1);
}

TEST_F(UpdateCheck, StartUpAsksAboutANewerVersion) {
    {
        DbGuard db;
        // Enabling checkUpdate in the stored options makes Form_Load start a check that is not
        // manual. The stored address ends with a slash.
        db->exec(QStringLiteral("update Options set checkUpdate = 1, urlUpdate = ?"), {server.base(QStringLiteral("/maj/"))});
    }
    // 2.6.12 counts as newer, against the 2.6.11 that the same-version test treats as equal.
    server.serve({200, updateDocument(QStringLiteral("2.6.12"), kDownload)});
    prompts->answer(Answer::No);
    outcomes.clear();
    ASSERT_TRUE(form->Form_Load());
    EXPECT_FALSE(checker().majManuelle());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !outcomes.empty(); }, 5000));
    EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::Newer});
    EXPECT_EQ(prompts->texts(), QStringList{QString::fromUtf8(kMsgMajDisponible)});
    EXPECT_TRUE(form->isVisible());
}

// 2.6 is older, yet it is reported as Current: in these tests 2.0, 2.5.99 and 1.0 also give
// Current, so only a newer version gives Newer.
TEST_F(UpdateCheck, AddressesWithAndWithoutSlashOrSchemeAskForTheSameDocument) {
    server.serve({200, updateDocument(QStringLiteral("2.6"), kDownload)});
    const QString port = QString::number(server.port());
    for (const QString& base : {server.base(QStringLiteral("/maj")), server.base(QStringLiteral("/maj/")),
                                QStringLiteral("127.0.0.1:") + port + QStringLiteral("/maj")}) {
        state().paramUrlUpdate = base;
        EXPECT_EQ(check(false), std::vector<Outcome>{Outcome::Current}) << base.toStdString();
    }
    // Each of the three addresses must request the same path: without a scheme, without a trailing
    // slash and with one.
    EXPECT_EQ(server.paths, QStringList(3, QStringLiteral("/maj/sotrix.xml")));
}

TEST_F(UpdateCheck, OfflineOrWithoutAddressNoConnectionIsMade) {
    state().reachability = std::make_shared<FixedReachability>(false);
    prompts->answer(Answer::No);
    // Offline, the menu asks first, and No skips the check. Start-up skips without asking.
    EXPECT_EQ(check(true), std::vector<Outcome>{Outcome::Skipped});
    EXPECT_EQ(prompts->texts(), QStringList{QString::fromUtf8(kMsgMajHorsLigne)});
    prompts->clear();
    EXPECT_EQ(check(false), std::vector<Outcome>{Outcome::Skipped});
    EXPECT_TRUE(prompts->prompts().empty());

    state().reachability = std::make_shared<FixedReachability>(true);
    state().paramUrlUpdate.clear();
    EXPECT_EQ(check(true), std::vector<Outcome>{Outcome::Skipped});
    EXPECT_TRUE(prompts->prompts().empty());
    // The short wait leaves time for a stray connection to reach the server before the count is
    // read.
    QTest::qWait(100);
    EXPECT_EQ(server.connections, 0);

    // Offline, Yes goes on.
    state().reachability = std::make_shared<FixedReachability>(false);
    state().paramUrlUpdate = server.base(QStringLiteral("/maj"));
    server.serve({200, updateDocument(QStringLiteral("1.0"), kDownload)});
    prompts->answer(Answer::Yes);
    // Offline with Yes, the check goes ahead and makes exactly one connection.
    EXPECT_EQ(check(true), std::vector<Outcome>{Outcome::Current});
    EXPECT_EQ(server.connections, 1);
}

TEST_F(UpdateCheck, ACheckStartedOverARunningOneGivesOneOutcome) {
    server.serve({200, updateDocument(QStringLiteral("2.0"), kDownload), 2, 200});
    outcomes.clear();
    // The second call comes while the first is still waiting for its reply, yet only one outcome
    // arrives within the second.
    checker().update(false);
    checker().update(false);
    QTest::qWait(1000);
    EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::Current});
    EXPECT_TRUE(prompts->prompts().empty());
}

TEST_F(UpdateCheck, MenuItemRunsTheCheckFromTheMenu) {
    server.serve({200, updateDocument(QStringLiteral("2.5.99"), kDownload)});
    outcomes.clear();
    form->findChild<QAction*>(QStringLiteral("outilsUpdate"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !outcomes.empty(); }, 5000));
    // The menu action runs a manual check, so an older version is announced as no update.
    EXPECT_TRUE(checker().majManuelle());
    EXPECT_EQ(prompts->texts(), QStringList{QString::fromUtf8(kMsgMajAucune)});
}

}  // namespace
}  // namespace sotrix::test
