#include "GpsTransfer.h"

#include "AppDir.h"
#include "Execution.h"
#include "ExportEngine.h"
#include "FichierTravail.h"
#include "FileMessages.h"
#include "GpsErrorLog.h"
#include "GpsMessages.h"
#include "GpxProbe.h"
#include "ImportEngine.h"
#include "MainView.h"
#include "NmeaLine.h"
#include "NmeaRelay.h"
#include "Prompter.h"
#include "State.h"
#include "TypeFichier.h"
#include "frmProgress.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace sotrix {

namespace {

constexpr int kGpxFileType = typefichier::kOuvrirGpx;

struct WorkFiles {
    QString gpx = appPath(QStringLiteral("gps.gpx"));
    QString out = appPath(QStringLiteral("out.log"));
    QString err = appPath(QStringLiteral("error.log"));
};

// Removes an old working file before its use; when that fails, closes the window and
// names the file to the user. The working files are the program's own: whatever stands
// at their names (a link, which is not followed, a pipe) goes, and each is made anew.
bool supprimeAvantUsage(const QString& path, frmProgress& window) {
    state().nomFichier = path;
    if (libereFichierTravail(path)) return true;
    window.closeFromCode();
    prompter().message(msgEchecFichier(path), Icon::Exclamation);
    return false;
}

// The items of "error.log"; a log that cannot be read is treated as empty here, where a
// failure message is shown anyway.
QStringList itemsOuRien(const WorkFiles& files) { return lisErreurs(files.err).value_or(QStringList()); }

// Time GPSBabel has to write what an NMEA download relayed, once the relay has ended.
constexpr int kFinRelaisMs = 30'000;

// The receiver's serial port, looked at before anything of the transfer is done: a name
// where nothing is, or something other than a terminal, is refused, so that GPSBabel never
// makes a file there. An NMEA line is opened and set up here and held to the end of the
// run. Garmin on USB and unknown receiver types have no serial port. True when refused
// (reported, window closed).
bool portRefuse(GpsDirection direction, std::optional<NmeaLine>& line, frmProgress& window) {
    const State& s = state();
    if (s.paramGps < kGpsGarmin || s.paramGps > kGpsNmea || (s.paramGps == kGpsGarmin && s.paramPort == kPortUsb))
        return false;
    const QString device = gpsDevice(s.paramGps, s.paramPort);
    const int refus = s.paramGps == kGpsNmea
                          ? line.emplace(device, s.paramVitesse, direction == GpsDirection::Download).refus()
                          : refusPortSerie(device);
    if (refus == 0) return false;
    line.reset();
    window.closeFromCode();
    if (direction == GpsDirection::Download)
        prompter().message(msgAucuneDonnee({msgPortRefuse(device, refus)}), Icon::Critical);
    else
        prompter().message(msgEchecExecution(direction, s.paramPort, {}), Icon::Exclamation);
    return true;
}

// The bytes GPSBabel writes for a send, found by the same command run into a private
// file instead of the port; 0 when that run gives nothing.
qint64 tailleEnvoi(QStringList args, int timeoutMs) {
    const QTemporaryDir dir;
    if (!dir.isValid()) return 0;
    const QString file = dir.filePath(QStringLiteral("envoi"));
    args.last() = file;  // the device, after "-F"
    executeEtAttend(QStringLiteral("gpsbabel"), args, timeoutMs);
    return QFileInfo(file).size();
}

enum class RunStep { Ran, Stopped };

// Removes the old logs and runs GPSBabel: an NMEA download reads the line through a relay
// that ends at the silence or the time limit; a serial send may take twice its line time,
// but stops once the port has taken nothing for the time limit.
// Reports every failure itself (the window is closed by then) and returns Stopped; Ran
// when GPSBabel ended.
RunStep lanceGpsBabel(GpsDirection direction, QStringList args, const WorkFiles& files, const GpsLimits& limits,
                      const NmeaLine* line, frmProgress& window) {
    if (!supprimeAvantUsage(files.out, window) || !supprimeAvantUsage(files.err, window)) return RunStep::Stopped;

    const State& s = state();
    int timeoutMs = s.paramGps == kGpsNmea ? limits.nmeaTimeoutMs : limits.receiverTimeoutMs;
    int idleMs = 0;
    std::optional<NmeaRelay> relay;
    if (direction == GpsDirection::Download && line && line->isSetUp()) {
        relay.emplace(line->fd(), limits.nmeaSilenceMs, limits.nmeaTimeoutMs);
        if (relay->ready()) {
            args[args.indexOf(QStringLiteral("-f")) + 1] = relay->path();
            timeoutMs += kFinRelaisMs;
        } else {
            relay.reset();  // GPSBabel reads the line itself, up to the silence
        }
    } else if (direction == GpsDirection::Upload && (s.paramGps == kGpsNmea || s.paramGps == kGpsMagellan)) {
        // A write blocks while the port takes nothing, so GPSBabel's writes show progress
        // (a Magellan receiver's acknowledgements keep it writing too).
        idleMs = timeoutMs;
        timeoutMs = limiteEnvoiMs(timeoutMs, tailleEnvoi(args, timeoutMs), s.paramVitesse);
    }
    const RunResult run =
        executeEtAttend(QStringLiteral("gpsbabel"), args, timeoutMs, files.out, files.err, {}, idleMs);
    bool ran = run.finished();
    if (relay) {
        // A line that went away, or a receiver that sent nothing before the limit, leaves
        // nothing to import.
        const NmeaRelay::Outcome relayed = relay->finish();
        if (relayed.end == NmeaRelay::End::Hangup || (relayed.end == NmeaRelay::End::Limit && relayed.bytes == 0))
            ran = false;
    }
    if (ran) return RunStep::Ran;

    // A download stopped half-way must not leave a partial exchange file to import.
    if (direction == GpsDirection::Download) libereFichierTravail(files.gpx);
    window.closeFromCode();
    prompter().message(msgEchecExecution(direction, s.paramPort, itemsOuRien(files)), Icon::Exclamation);
    return RunStep::Stopped;
}

// The arguments of the run, or nullopt after the refusal of an unknown receiver type.
std::optional<QStringList> argumentsOuRefus(GpsDirection direction, bool waypoints, bool tracks, bool routes,
                                            const WorkFiles& files, frmProgress& window) {
    State& s = state();
    auto args = gpsArguments(direction, s.paramGps, s.paramPort, s.paramVitesse, waypoints, tracks, routes, files.gpx);
    if (!args) {
        s.resultatOk = false;
        window.closeFromCode();
        prompter().message(msgTypeGpsInconnu(), Icon::Exclamation);
    }
    return args;
}

// Reads GPSBabel's diagnostics and removes the logs when the settings ask for it.
// nullopt when "error.log" could not be read (reported, window closed).
std::optional<QStringList> litDiagnostics(const WorkFiles& files, frmProgress& window) {
    State& s = state();
    s.nomFichier = files.err;
    const std::optional<QStringList> items = lisErreurs(files.err);
    if (!items) {
        window.closeFromCode();
        prompter().message(msgEchecFichier(files.err), Icon::Exclamation);
        return std::nullopt;
    }
    if (!items->isEmpty()) s.resultatOk = false;
    if (s.paramSupInt) {
        libereFichierTravail(files.out);
        libereFichierTravail(files.err);
    }
    return items;
}

// The last step of a transfer: GPSBabel's diagnostics, then the final message. Without
// diagnostics, the success message is shown only when `reussi` holds.
void termine(GpsDirection direction, const WorkFiles& files, frmProgress& window, bool reussi) {
    const auto items = litDiagnostics(files, window);
    if (!items) return;
    window.step();

    window.closeFromCode();
    if (!items->isEmpty())
        prompter().message(msgErreursGps(direction, *items), Icon::Critical);
    else if (reussi)
        prompter().message(msgTransfertReussi(direction), Icon::Information);
}

void fenetre(frmProgress& window, const QString& titre, int steps) {
    window.setCaption(QStringLiteral("Transfert en cours..."));
    window.setTitre(titre);
    window.setRange(0, steps);
    window.showProgress();
}

// Puts the unsaved-changes flags back as they were, on every way out.
class FlagsKeeper {
public:
    FlagsKeeper() : waypoints_(state().modifWaypoints), tracks_(state().modifTraces) {}
    ~FlagsKeeper() {
        state().modifWaypoints = waypoints_;
        state().modifTraces = tracks_;
    }
    FlagsKeeper(const FlagsKeeper&) = delete;
    FlagsKeeper& operator=(const FlagsKeeper&) = delete;

private:
    bool waypoints_;
    bool tracks_;
};

}  // namespace

void telechargeGps(bool waypoints, bool tracks, bool routes, const GpsLimits& limits) {
    constexpr auto direction = GpsDirection::Download;
    State& s = state();
    s.resultatOk = true;
    frmProgress window;
    fenetre(window, titreTelechargement(waypoints, tracks, routes), 6);
    const WorkFiles files;

    std::optional<NmeaLine> line;
    if (portRefuse(direction, line, window)) return;
    if (!supprimeAvantUsage(files.gpx, window)) return;
    window.step();

    const auto args = argumentsOuRefus(direction, waypoints, tracks, routes, files, window);
    if (!args) return;
    window.step();

    if (lanceGpsBabel(direction, *args, files, limits, line ? &*line : nullptr, window) == RunStep::Stopped) return;
    line.reset();
    window.step();

    // No exchange file, or one with nothing in it: the receiver sent nothing, and the
    // workspace keeps its content.
    if (!fichierTravailPresent(files.gpx) || gpxSansDonnees(files.gpx)) {
        const QStringList items = itemsOuRien(files);
        window.closeFromCode();
        prompter().message(msgAucuneDonnee(items), Icon::Critical);
        return;
    }

    s.nomFichier = files.gpx;
    s.typeFichier = kGpxFileType;
    const ImportOutcome outcome = importeFichier(true);
    if (MainView* main = s.mainView) {
        main->majListes();
        main->zoomGlobal();
        main->redraw();
    }
    window.step();

    // After a refused or failed import the exchange file stays, for the user to look at.
    const bool imported = outcome == ImportOutcome::Ok || outcome == ImportOutcome::Stopped;
    if (s.paramSupInt && imported) libereFichierTravail(files.gpx);
    window.step();

    termine(direction, files, window, imported);
}

void envoieGps(bool waypoints, bool tracks, bool selectedOnly, const GpsLimits& limits) {
    constexpr auto direction = GpsDirection::Upload;
    State& s = state();
    s.resultatOk = true;
    frmProgress window;
    fenetre(window, titreEnvoi(waypoints, tracks), 5);
    const WorkFiles files;

    std::optional<NmeaLine> line;
    if (portRefuse(direction, line, window)) return;

    // The export replaces an older exchange file whole, or leaves it as it was and fails;
    // never through what stands at its name.
    {
        const FlagsKeeper keeper;
        s.nomFichier = files.gpx;
        s.typeFichier = kGpxFileType;
        ExportContext context;
        context.kind = SaveName::Working;
        exporteFichier(context, waypoints, tracks, false, false, selectedOnly);
    }
    if (!s.resultatOk) {
        window.closeFromCode();  // the export has told the user already
        return;
    }
    if (!fichierTravailPresent(files.gpx)) {
        window.closeFromCode();
        prompter().message(msgGpxAbsent(files.gpx), Icon::Critical);
        return;
    }
    window.step();

    const auto args = argumentsOuRefus(direction, waypoints, tracks, false, files, window);
    if (!args) return;
    window.step();

    if (lanceGpsBabel(direction, *args, files, limits, line ? &*line : nullptr, window) == RunStep::Stopped) return;
    line.reset();
    window.step();

    if (s.paramSupInt) libereFichierTravail(files.gpx);
    window.step();

    termine(direction, files, window, true);
}

}  // namespace sotrix
