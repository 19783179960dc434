/*
 * Writes a GPX file whose content depends only on the layout, for the import benchmarks.
 * GpxLayout::forPoints turns a point count into waypoints and tracks, and pointsInTrack shares the
 * track points out. writeBenchGpx builds the XML text in one string through putPoint, put and
 * putTime: the waypoints first, then each track. It hands that string to the file after each track
 * and again after the closing tag. Every coordinate comes from one generator with a fixed seed,
 * drawn in a fixed order, so the same layout always yields the same bytes.
 */
#include "GpxGenerator.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace sotrix::bench {

namespace {

constexpr int kPointsPerWaypoint = 1000;
constexpr int kMaxTrackPoints = 10000;
constexpr double kMinLat = 49.6, kMaxLat = 51.4, kMinLon = 2.6, kMaxLon = 6.3;
// A GPS log's step, in degrees of latitude (about 1 to 8 m), and its turn at each point.
constexpr double kLogMinStep = 0.00001, kLogMaxStep = 0.00007, kLogTurn = 0.3;

// to_chars writes no terminator, so the text is appended up to r.ptr; for example 50.1234567 with
// 7 decimals appends "50.1234567".
void put(std::string& out, double v, int decimals) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.append(buf, r.ptr);
}

// "2020-01-01T00:00:00Z" plus a number of seconds below one year.
void putTime(std::string& out, long seconds) {
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};  // 2020
    // Day 0 is 1 January; the loop takes whole months off. For example, 5,184,000 s is day 60: 60
    // - 31 = 29 leaves February, 29 - 29 = 0 lands on March, giving "2020-03-01T00:00:00Z".
    long day = seconds / 86400;
    int month = 0;
    while (day >= kDays[month]) day -= kDays[month++];
    char buf[32];
    std::snprintf(buf, sizeof buf, "2020-%02d-%02ldT%02ld:%02ld:%02ldZ", month + 1, day + 1, seconds / 3600 % 24,
                  seconds / 60 % 60, seconds % 60);
    out += buf;
}

// The element is left open after its time child, so the caller appends a name or nothing, then the
// closing tag.
void putPoint(std::string& out, const char* tag, double lat, double lon, double ele, long time) {
    out += '<';
    out += tag;
    out += " lat=\"";
    put(out, lat, 7);
    out += "\" lon=\"";
    put(out, lon, 7);
    out += "\"><ele>";
    put(out, ele, 1);
    out += "</ele><time>";
    putTime(out, time);
    out += "</time>";
}

}  // namespace

GpxLayout GpxLayout::forPoints(int points) {
    GpxLayout l;
    l.points = points;
    // Waypoints round down. For example, 25,500 points give 25 waypoints and 25,475 track points,
    // and the ceiling division gives 3 tracks.
    l.waypoints = points / kPointsPerWaypoint;
    l.tracks = (l.trackPoints() + kMaxTrackPoints - 1) / kMaxTrackPoints;
    return l;
}

int GpxLayout::pointsInTrack(int track) const {
    // Continuing that example: 25,475 / 3 is 8,491 remainder 2, so tracks 0 and 1 hold 8,492
    // points and track 2 holds 8,491. writeBenchGpx calls this only for track < tracks.
    return trackPoints() / tracks + (track < trackPoints() % tracks ? 1 : 0);
}

bool writeBenchGpx(const QString& path, const GpxLayout& layout) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    std::mt19937_64 rng(4104);
    std::uniform_real_distribution<double> lat(kMinLat, kMaxLat), lon(kMinLon, kMaxLon), step(-0.0004, 0.0004),
        ele(0, 600), logStep(kLogMinStep, kLogMaxStep), turn(-kLogTurn, kLogTurn);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx version=\"1.1\" creator=\"sotrix bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    std::vector<int> numbers(size_t(layout.waypoints));
    std::iota(numbers.begin(), numbers.end(), 0);
    // The shuffle has its own generator, so the main sequence, and with it every coordinate, is
    // the same whether names are accented or not.
    if (layout.accentedNames) std::shuffle(numbers.begin(), numbers.end(), std::mt19937_64(1830));
    for (int i = 0; i < layout.waypoints; ++i) {
        putPoint(out, "wpt", lat(rng), lon(rng), ele(rng), i * 60L);
        // The escape is the UTF-8 of é, matching the encoding the XML declaration names.
        out += layout.accentedNames ? "<name>Borne \xC3\xA9 " + std::to_string(numbers[size_t(i)])
                                    : "<name>WPT" + std::to_string(10000 + i);
        out += "</name></wpt>\n";
    }
    // Clearing after each write keeps the buffer to about one track's text; the first flush also
    // carries the header and waypoints.
    auto flush = [&] {
        const bool ok = f.write(out.data(), qint64(out.size())) == qint64(out.size());
        out.clear();
        return ok;
    };
    for (int t = 0; t < layout.tracks; ++t) {
        out += "<trk><name>Trace " + std::to_string(1000 + t) + "</name><trkseg>\n";
        // A random walk that stays inside the area.
        double la = lat(rng), lo = lon(rng), el = ele(rng);
        // The first heading lies within ±6 radians (±0.3 × 20).
        double heading = layout.gpsLogs ? turn(rng) * 20 : 0;
        for (int p = 0, n = layout.pointsInTrack(t); p < n; ++p) {
            if (layout.gpsLogs) {
                // A degree of longitude is about two thirds of one of latitude here.
                heading += turn(rng);
                const double d = logStep(rng);
                // Sine moves north and cosine east; the 1.5 stretches longitude to match its
                // shorter degree.
                la = std::clamp(la + d * std::sin(heading), kMinLat, kMaxLat);
                lo = std::clamp(lo + d * std::cos(heading) * 1.5, kMinLon, kMaxLon);
                el = std::clamp(el + step(rng) * 100, 0.0, 700.0);
            } else {
                la = std::clamp(la + step(rng), kMinLat, kMaxLat);
                lo = std::clamp(lo + step(rng), kMinLon, kMaxLon);
                el = std::clamp(el + step(rng) * 1000, 0.0, 700.0);
            }
            // Tracks start 20,000 s apart, with points one second apart. At most 10,000 points per
            // track means one track's times never reach the next track's.
            putPoint(out, "trkpt", la, lo, el, t * 20000L + p);
            out += "</trkpt>\n";
        }
        out += "</trkseg></trk>\n";
        if (!flush()) return false;
    }
    out += "</gpx>\n";
    return flush();
}

}  // namespace sotrix::bench
