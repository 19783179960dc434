// Process runner: waiting with a live user interface but no user input, exit codes,
// time-outs, start failures, output files, arguments and environment.
#include "Execution.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace sotrix {
namespace {

using Status = RunResult::Status;

// Returns the marker "<missing>" when the file cannot be opened, so that comparing with expected
// bytes fails visibly instead of matching an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE in a void helper returns only from this helper on failure, and the calling test goes
// on.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Tests wait until paints is above zero to know the window really appeared. They then compare
// counts taken before and after a point to see repaints during a wait.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// A click and a space key on the button, as the user would make them.
void userClicks(QPushButton& button) {
    // The point (5, 5) lies inside the 80×30 button, so press then release count as one click. The
    // space key press and release make a second, so each call gives two clicked signals.
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, button.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    QApplication::sendEvent(&button, &release);
    QKeyEvent keyPress(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent keyRelease(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&button, &keyPress);
    QApplication::sendEvent(&button, &keyRelease);
}

// Text typed through an input method (compose keys, IBus) reaches the field as a commit.
void userTypes(QLineEdit& field, const QString& text) {
    // A commit string from an input method event is inserted into the QLineEdit as typed text.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(&field, &commit);
}

// The window manager's close: the native window passes a spontaneous close to its widget.
void userCloses(QWidget& window) {
    QCloseEvent close;
    // The event goes to the QWindow, not the widget, so it takes the route of a window-system
    // close. The test expects this one to be dropped during a wait, while a program's close()
    // still goes through.
    QApplication::sendEvent(window.windowHandle(), &close);
}

// Checks that executeEtAttend keeps timers, painting and program-made closes working while it
// waits, yet discards clicks, typing and user closes sent during the wait.
TEST(Execution, WaitsWithLiveInterfaceAndNoUserInput) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    PaintCounter canvas;
    canvas.resize(50, 50);
    canvas.show();
    QPushButton button(QStringLiteral("OK"));
    button.resize(80, 30);
    button.show();
    QWidget closedByProgram;
    closedByProgram.show();
    QWidget closedByUser;
    closedByUser.show();
    QLineEdit field;
    field.show();
    QElapsedTimer shown;
    shown.start();
    while (canvas.paints == 0 && shown.elapsed() < 5000) QApplication::processEvents();
    button.setFocus();

    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    // Baseline: outside a wait, the same synthetic input does give two clicks. A zero later can
    // then only come from the wait.
    userClicks(button);  // the synthetic input does click outside a wait
    ASSERT_EQ(clicks, 2);
    clicks = 0;

    int ticks = 0;
    int paintsBefore = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // On the third tick, about 150 ms in and inside the child's 1 s sleep, the lambda notes the
    // paint count, asks for a repaint and sends every kind of input at once.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++ticks == 3) {
            paintsBefore = canvas.paints;
            canvas.update();
            userClicks(button);
            userTypes(field, QStringLiteral("x"));
            closedByProgram.close();
            userCloses(closedByUser);
        }
    });
    // At 50 ms per tick the child's 1 s lets the timer fire about 20 times; at least 10 are
    // required.
    ticker.start(50);

    const QString flag = QDir(dir.path()).filePath(QStringLiteral("f"));
    // The time-out is 10 s, there are no output files, and dir is the working directory. The child
    // writes f relative to it, so the flag file existing shows the directory was used.
    const RunResult r = executeEtAttend(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 1; echo x > f")}, 10000, {}, {}, dir.path());
    // Read before ticker.stop(), so only ticks and paints that happened during the run are
    // counted.
    const int ticksDuringWait = ticks;
    const int paintsDuringWait = canvas.paints - paintsBefore;
    ticker.stop();

    EXPECT_EQ(r.status, Status::Finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(QFile::exists(flag));
    EXPECT_GE(ticksDuringWait, 10);
    EXPECT_GT(paintsDuringWait, 0);
    EXPECT_FALSE(closedByProgram.isVisible());
    EXPECT_TRUE(closedByUser.isVisible());

    // Flushes anything still queued. Clicks must still be 0 and the field empty, so the input was
    // thrown away, not held until after the wait.
    QApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(field.text(), QString());
    EXPECT_TRUE(button.isVisible());
    EXPECT_TRUE(closedByUser.isVisible());
    userClicks(button);  // input flows again once the run is over
    EXPECT_EQ(clicks, 2);
    userTypes(field, QStringLiteral("y"));
    EXPECT_EQ(field.text(), QStringLiteral("y"));
    userCloses(closedByUser);
    EXPECT_FALSE(closedByUser.isVisible());
}

TEST(Execution, ExitCodesAndCrashes) {
    QElapsedTimer t;
    t.start();
    // true must return well under 1 s, showing the wait ends at the child's exit and not at the 10
    // s time-out.
    RunResult r = executeEtAttend(QStringLiteral("true"), {}, 10000);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(r.status, Status::Finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.crashed);

    r = executeEtAttend(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}, 10000);
    EXPECT_EQ(r.status, Status::Finished);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(r.crashed);

    // kill -9 $$ kills the shell itself. The run still reports Finished, with crashed set, and its
    // exit code is not checked.
    r = executeEtAttend(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}, 10000);
    EXPECT_EQ(r.status, Status::Finished);
    EXPECT_TRUE(r.crashed);
}

// Runs a child that writes its pid to a file, with a 300 ms time-out (or idle limit);
// returns the pid.
pid_t runTooLong(const QString& script, qint64 maxMs, int timeoutMs = 300, int idleMs = 0) {
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    QElapsedTimer t;
    t.start();
    const RunResult r =
        executeEtAttend(QStringLiteral("sh"), {QStringLiteral("-c"), script}, timeoutMs, {}, {}, dir.path(), idleMs);
    // The 290 ms lower bound leaves timer slack under the 300 ms limit, and maxMs bounds how long
    // stopping may take. An idle stop also reports TimedOut.
    EXPECT_EQ(r.status, Status::TimedOut);
    EXPECT_GE(t.elapsed(), 290);
    EXPECT_LT(t.elapsed(), maxMs);
    bool ok = false;
    // If the pid file is absent, the "<missing>" marker makes toInt fail and ok false.
    const pid_t pid = readAll(QDir(dir.path()).filePath(QStringLiteral("pid"))).trimmed().toInt(&ok);
    EXPECT_TRUE(ok);
    return pid;
}

TEST(Execution, ChildOutlivingItsTimeOutIsStopped) {
    // exec replaces the shell by sleep, so the pid written is the sleep's. kill(pid, 0) failing
    // with ESRCH means no such process remains, not even an unreaped one.
    pid_t pid = runTooLong(QStringLiteral("echo $$ > pid; exec sleep 30"), 3000);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);

    // One that ignores the request to terminate is killed after the grace period.
    pid = runTooLong(QStringLiteral("trap '' TERM; echo $$ > pid; while :; do sleep 0.1; done"), 6000);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);

    // One that writes nothing for its 300 ms idle limit is stopped long before its time-out.
    pid = runTooLong(QStringLiteral("echo $$ > pid; exec sleep 30"), 20000, 60000, 300);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(Execution, WindowsKeepPaintingWhileAStubbornChildIsStopped) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PaintCounter canvas;
    canvas.resize(50, 50);
    canvas.show();
    QElapsedTimer clock;
    clock.start();
    while (canvas.paints == 0 && clock.elapsed() < 5000) QApplication::processEvents();

    // After the 300 ms time-out, a child that ignores the request to terminate has 2 s of
    // grace: the timers fire and the window repaints all along.
    int ticksAfterTimeOut = 0;
    int paintsAfterTimeOut = 0;
    int paintsAtTimeOut = -1;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    clock.restart();
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Ticks before 400 ms fall before the 300 ms time-out and are skipped. The first later
        // tick records the baseline paint count.
        if (clock.elapsed() < 400) return;
        if (paintsAtTimeOut < 0) paintsAtTimeOut = canvas.paints;
        ++ticksAfterTimeOut;
        canvas.update();
        paintsAfterTimeOut = canvas.paints - paintsAtTimeOut;
    });
    ticker.start(50);
    const RunResult r = executeEtAttend(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("trap '' TERM; while :; do sleep 0.1; done")}, 300,
        {}, {}, dir.path());
    const qint64 took = clock.elapsed();
    ticker.stop();
    EXPECT_EQ(r.status, Status::TimedOut);
    // A 300 ms time-out plus the 2 s grace gives at least 2.2 s, so the stubborn child was only
    // killed at the end of the grace.
    EXPECT_GE(took, 2200);
    // From 400 ms to at least 2200 ms is 1.8 s, about 36 ticks at 50 ms; 20 leaves margin for a
    // busy machine.
    EXPECT_GE(ticksAfterTimeOut, 20);
    EXPECT_GE(paintsAfterTimeOut, 10);
}

TEST(Execution, StartFailuresAreReturnedAtOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QElapsedTimer t;
    t.start();
    // A missing program must fail fast, with a non-empty errorText, rather than wait out the 10 s.
    RunResult r = executeEtAttend(QStringLiteral("no-such-program"), {}, 10000);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(r.status, Status::FailedToStart);
    EXPECT_FALSE(r.errorText.isEmpty());

    // An output file in a folder that does not exist is also a start failure, though true itself
    // exists.
    r = executeEtAttend(QStringLiteral("true"), {}, 10000,
                        QDir(dir.path()).filePath(QStringLiteral("no/such/folder/out.log")));
    EXPECT_EQ(r.status, Status::FailedToStart);
}

TEST(Execution, OutputFilesAndVerbatimArguments) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = QDir(dir.path()).filePath(QStringLiteral("out.log"));
    const QString err = QDir(dir.path()).filePath(QStringLiteral("error.log"));
    // The old content is longer than the new, so an exact "out\n" shows the output files are
    // truncated, not overwritten in place.
    writeFile(out, "earlier content, longer than the new one\n");
    writeFile(err, "earlier content, longer than the new one\n");

    RunResult r = executeEtAttend(QStringLiteral("sh"),
                                  {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2")}, 10000, out, err);
    EXPECT_EQ(r.status, Status::Finished);
    EXPECT_EQ(readAll(out), QByteArray("out\n"));
    EXPECT_EQ(readAll(err), QByteArray("err\n"));

    // Quotes, spaces, $HOME, a semicolon and accented letters are printed one per line by printf.
    // Equality shows they reach the program verbatim, with no shell expansion or splitting, and
    // with UTF-8 kept.
    const QStringList args{QStringLiteral("L'église d'Arlon"), QStringLiteral("a b"), QStringLiteral("$HOME"),
                           QStringLiteral(";"), QStringLiteral("\"x\"")};
    r = executeEtAttend(QStringLiteral("printf"), QStringList{QStringLiteral("%s\\n")} + args, 10000, out);
    EXPECT_EQ(r.status, Status::Finished);
    EXPECT_EQ(QString::fromUtf8(readAll(out)), args.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

TEST(Execution, ChildInheritsTheEnvironment) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = QDir(dir.path()).filePath(QStringLiteral("env.txt"));
    // Both the value and whether it was set are kept, so that an unset variable is not restored as
    // empty. They are restored right after the run, before any check.
    const QByteArray saved = qgetenv("PROJ_DATA");
    const bool had = qEnvironmentVariableIsSet("PROJ_DATA");
    // The space inside the value checks that the child receives it whole.
    qputenv("PROJ_DATA", "/opt/sotrix test/proj");
    const RunResult r = executeEtAttend(QStringLiteral("sh"),
                                        {QStringLiteral("-c"), QStringLiteral("echo \"$PROJ_DATA\"")}, 10000, out);
    if (had)
        qputenv("PROJ_DATA", saved);
    else
        qunsetenv("PROJ_DATA");
    EXPECT_EQ(r.status, Status::Finished);
    EXPECT_EQ(readAll(out), QByteArray("/opt/sotrix test/proj\n"));
}

}  // namespace
}  // namespace sotrix
