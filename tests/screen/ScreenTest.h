#pragma once
// A fresh workspace on a real screen: the X server that xvfb-run started, with a window
// manager that does not composite (openbox), started for each test and stopped after it.

#include "Workspace.h"

#include <QProcess>

namespace sotrix::test {

class ScreenTest : public WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        openbox_.start(QStringLiteral("openbox"), {"--sm-disable", "--startup", "echo openbox-pret"});
        QByteArray sortie;
        while (!sortie.contains("openbox-pret") && openbox_.waitForReadyRead(20000))
            sortie += openbox_.readAllStandardOutput();
        ASSERT_TRUE(sortie.contains("openbox-pret"));
    }
    void TearDown() override {
        openbox_.terminate();
        openbox_.waitForFinished();
        WorkspaceTest::TearDown();
    }

private:
    QProcess openbox_;
};

}  // namespace sotrix::test
