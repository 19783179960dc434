/*
 * Builds the GPSBabel command line for one GPS transfer from plain settings values, with no state
 * of its own. The paramVitesse index is turned into a baud rate by vitesseBaud, which is also used
 * for the speed option and for the send time-out. The device name comes from gpsDevice, which
 * falls back to comDevice for every case except a Garmin on USB. gpsArguments puts these together
 * with the format name from gpsFormat. The environment is passed in, so each device name depends
 * only on the given variables.
 */
#include "GpsCommand.h"

#include <algorithm>
#include <array>
#include <limits>

namespace sotrix {

QString vitesseBaud(int vitesse) {
    static constexpr std::array<const char*, 8> kBauds{"1200", "2400", "4800", "9600",
                                                       "19200", "38400", "57600", "115200"};
    // Index 1 gives "1200" and 8 gives "115200"; 0, 9 or a negative index give an empty string,
    // which callers treat as "no speed known".
    if (vitesse < 1 || vitesse > 8) return {};
    return QString::fromLatin1(kBauds[static_cast<std::size_t>(vitesse - 1)]);
}

int limiteEnvoiMs(int baseMs, qint64 bytes, int vitesse) {
    const QString baud = vitesseBaud(vitesse);
    // An empty rate, from an index outside 1..8, counts as 4800 bit/s.
    const qint64 bitsPerSecond = baud.isEmpty() ? 4800 : baud.toLongLong();
    // Milliseconds for the line at 10 bits a byte: bytes × 10000 / rate, with quotient and
    // remainder worked out apart so that bytes × 10000 is never formed. For 1000 bytes at 4800: 0
    // × 10000 + 1000 × 10000 / 4800 = 2083, plus 1 gives 2084. Negative sizes count as zero.
    const qint64 lineMs = std::max<qint64>(bytes, 0) / bitsPerSecond * 10'000 +
                          std::max<qint64>(bytes, 0) % bitsPerSecond * 10'000 / bitsPerSecond + 1;
    // Doubling 2084 gives 4168, which is then raised to baseMs when lower and capped at the int
    // maximum so that the cast cannot wrap.
    return static_cast<int>(std::clamp<qint64>(2 * lineMs, baseMs, std::numeric_limits<int>::max()));
}

QString comDevice(int port, const QProcessEnvironment& env) {
    // Port 3 reads SOTRIX_COM3; when it is unset or empty, the result is /dev/ttyS2, since serial
    // ports are counted from 1 here and from 0 by the system.
    const QString named = env.value(QStringLiteral("SOTRIX_COM") + QString::number(port));
    if (!named.isEmpty()) return named;
    return QStringLiteral("/dev/ttyS") + QString::number(port - 1);
}

QString gpsDevice(int gps, int port, const QProcessEnvironment& env) {
    // Only the Garmin and USB pair gives "usb:"; a Magellan or NMEA receiver set to port 9 still
    // goes through comDevice.
    if (gps == kGpsGarmin && port == kPortUsb) return QStringLiteral("usb:");
    return comDevice(port, env);
}

namespace {

// GPSBabel's format name with its options, or "" for an unknown receiver type.
QString gpsFormat(int gps, int vitesse) {
    QString base;
    switch (gps) {
    // Garmin gets no baud option, whatever the speed index.
    case kGpsGarmin: return QStringLiteral("garmin");
    case kGpsMagellan: base = QStringLiteral("magellan"); break;
    case kGpsNmea: base = QStringLiteral("nmea"); break;
    default: return {};
    }
    const QString baud = vitesseBaud(vitesse);
    // For example "nmea,baud=4800", or just "magellan" when the speed index is outside 1..8.
    return baud.isEmpty() ? base : base + QStringLiteral(",baud=") + baud;
}

}  // namespace

std::optional<QStringList> gpsArguments(GpsDirection direction, int gps, int port, int vitesse, bool waypoints,
                                        bool tracks, bool routes, const QString& gpx,
                                        const QProcessEnvironment& env) {
    const QString format = gpsFormat(gps, vitesse);
    if (format.isEmpty()) return std::nullopt;
    const QString device = gpsDevice(gps, port, env);

    QStringList args;
    // The data-type flags come before -i so that they apply in both directions.
    if (waypoints) args << QStringLiteral("-w");
    if (tracks) args << QStringLiteral("-t");
    if (direction == GpsDirection::Download) {
        if (routes) args << QStringLiteral("-r");
        // Download reads from the receiver and writes GPX to the exchange file; only this branch
        // adds -r.
        args << QStringLiteral("-i") << format << QStringLiteral("-f") << device << QStringLiteral("-o")
             << QStringLiteral("gpx") << QStringLiteral("-F") << gpx;
    } else {
        // Upload reads the exchange file and writes to the device, which stays the last argument;
        // tailleEnvoi relies on this when it replaces that element with a private file.
        args << QStringLiteral("-i") << QStringLiteral("gpx") << QStringLiteral("-f") << gpx << QStringLiteral("-o")
             << format << QStringLiteral("-F") << device;
    }
    return args;
}

}  // namespace sotrix
