#include "Execution.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace sotrix {
namespace {

// Swallows the user's input for the whole program while it exists. Excluding user input
// from the event loop alone would not do: Qt keeps such events and delivers them once the
// wait is over, so a click made during a run would act after it.
class InputBlocker final : public QObject {
public:
    InputBlocker() {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            app->installEventFilter(this);
            app_ = app;
        }
    }
    ~InputBlocker() override {
        if (app_) app_->removeEventFilter(this);
    }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::InputMethod:  // text typed through an input method (IBus, compose keys)
            return true;
        case QEvent::Close:
            // A window closed by the user stays open: its widget receives a spontaneous
            // close event, which is refused. The program's own closes reach the widget as
            // ordinary events and go through (the event to the native window is
            // spontaneous in both cases and is left alone).
            if (!event->spontaneous() || !receiver->isWidgetType()) return false;
            event->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    QCoreApplication* app_ = nullptr;
};

constexpr int kGraceMs = 2000;
// How often a child's write count is read while an idle limit applies.
constexpr int kProgressPollMs = 250;

// Tells whether a child still writes: the "wchar" line of /proc/<pid>/io (bytes handed to
// write(), whatever the file) must grow within each idleMs. A child whose count cannot be
// read at the start is never found idle.
class WriteWatch {
public:
    WriteWatch(qint64 pid, int idleMs) : path_(QStringLiteral("/proc/%1/io").arg(pid)), idleMs_(idleMs) {
        if (idleMs_ > 0) written_ = writeCount();
        since_.start();
    }
    bool active() const { return written_.has_value(); }
    // False once the child has written nothing for idleMs.
    bool moving() {
        if (!written_) return true;
        const std::optional<qint64> now = writeCount();
        if (now && *now != *written_) {
            written_ = now;
            since_.restart();
        }
        return since_.elapsed() < idleMs_;
    }

private:
    std::optional<qint64> writeCount() const {
        QFile io(path_);
        if (!io.open(QIODevice::ReadOnly)) return std::nullopt;
        for (const QByteArray& line : io.readAll().split('\n')) {
            if (!line.startsWith("wchar:")) continue;
            bool ok = false;
            const qint64 count = line.mid(6).trimmed().toLongLong(&ok);
            if (ok) return count;
        }
        return std::nullopt;
    }

    QString path_;
    int idleMs_;
    std::optional<qint64> written_;
    QElapsedTimer since_;
};

enum class Wait { Ended, TimedOut, Idle };

// Waits for the end of a started child without an event loop.
Wait waitBlocking(QProcess& process, int timeoutMs, WriteWatch& watch) {
    if (!watch.active()) return process.waitForFinished(timeoutMs) ? Wait::Ended : Wait::TimedOut;
    const QDeadlineTimer deadline(timeoutMs);
    const auto step = [&deadline] {
        const qint64 left = deadline.remainingTime();  // -1 when there is no deadline
        return static_cast<int>(left < 0 ? kProgressPollMs : std::min<qint64>(left, kProgressPollMs));
    };
    while (!process.waitForFinished(step())) {
        if (process.state() == QProcess::NotRunning) return Wait::Ended;
        if (deadline.hasExpired()) return Wait::TimedOut;
        if (!watch.moving()) return Wait::Idle;
    }
    return Wait::Ended;
}

// Waits for the end of a started child, processing events.
Wait waitWithEvents(QProcess& process, int timeoutMs, int idleMs = 0) {
    WriteWatch watch(process.processId(), idleMs);
    if (!QCoreApplication::instance()) return waitBlocking(process, timeoutMs, watch);
    InputBlocker blocker;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) loop.quit();
    });
    bool idle = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (watch.moving()) return;
        idle = true;
        loop.quit();
    });
    if (watch.active()) poll.start(kProgressPollMs);
    timer.start(timeoutMs);
    // Events are only handled inside exec(), so the end cannot have been signalled yet.
    loop.exec();
    if (process.state() == QProcess::NotRunning) return Wait::Ended;
    return idle ? Wait::Idle : Wait::TimedOut;
}

}  // namespace

RunResult executeEtAttend(const QString& program, const QStringList& args, int timeoutMs, const QString& stdoutFile,
                          const QString& stderrFile, const QString& workDir, int idleMs) {
    RunResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(stdoutFile.isEmpty() ? QProcess::nullDevice() : stdoutFile);
    process.setStandardErrorFile(stderrFile.isEmpty() ? QProcess::nullDevice() : stderrFile);
    if (!workDir.isEmpty()) process.setWorkingDirectory(workDir);

    process.start();
    if (!process.waitForStarted(-1)) {
        result.status = RunResult::Status::FailedToStart;
        result.errorText = process.errorString();
        return result;
    }

    const Wait wait = waitWithEvents(process, timeoutMs, idleMs);
    if (wait != Wait::Ended) {
        // The windows keep painting while the child is stopped, as during its run.
        process.terminate();
        if (waitWithEvents(process, kGraceMs) != Wait::Ended) {
            process.kill();
            if (waitWithEvents(process, kGraceMs) != Wait::Ended) process.waitForFinished(-1);
        }
        result.status = RunResult::Status::TimedOut;
        result.errorText = wait == Wait::Idle ? QStringLiteral("nothing written for %1 ms").arg(idleMs)
                                              : QStringLiteral("time-out after %1 ms").arg(timeoutMs);
        return result;
    }

    result.status = RunResult::Status::Finished;
    result.exitCode = process.exitCode();
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    return result;
}

}  // namespace sotrix
