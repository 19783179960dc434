// The shapefile sets: which sets are written for which choices, their contents read by
// our reader, by shapelib and by ogrinfo, and failures that leave older sets intact.

#include "CShapeFile.h"
#include "DbaseTable.h"
#include "ShapeFileAccess.h"
#include "ShapefileSet.h"
#include "test_export_fixture.h"

#include <shapefil.h>

#include <cerrno>
#include <tuple>

namespace sotrix::test {
namespace {

using shapefile::CShapeFile;
using Ring = std::vector<std::pair<double, double>>;

// The three files every set is checked by here; the .cpg is left out, so SetMatrix adds it only
// for the tables it expects written, and ShapefileFailureTest seeds and compares older sets over
// these three alone.
const QStringList kExtensions = {QStringLiteral("shp"), QStringLiteral("shx"), QStringLiteral("dbf")};

// Type and records (the vertices of their one part) as our reader sees them.
std::pair<std::int32_t, std::vector<Ring>> readOurs(const QString& shp) {
    // The path goes through QFile::encodeName, so a name with accents reaches the reader in the
    // file system's byte form rather than as a QString.
    shapefile::CFileName name;
    name.setFileSpec(QFile::encodeName(shp).toStdString());
    CShapeFile f;
    f.setFileSpec(name, CShapeFile::Status::Open);
    std::vector<Ring> records;
    // Appends to the last record, so it must run after records.emplace_back() for that record; a
    // shape with more than one part fails the expectation, yet all its vertices still land in the
    // same ring.
    const auto addParts = [&records](const auto& shape) {
        EXPECT_EQ(shape.count(), 1);
        for (const auto& part : shape)
            for (const auto& p : *part) records.back().emplace_back(p->x(), p->y());
    };
    // Our reader numbers records from 1 to count inclusive. A record that matches none of the
    // casts below, such as a null record, stays an empty ring, so record i here still lines up
    // with row i of the .dbf.
    for (std::int32_t i = 1; i <= f.count(); ++i) {
        records.emplace_back();
        const auto shape = f.item(i);
        // A point gives a ring of exactly one pair, which lets the tests compare points and lines
        // with the same Ring type.
        if (const auto p = std::dynamic_pointer_cast<shapefile::CPoint>(shape)) records.back().emplace_back(p->x(), p->y());
        if (const auto l = std::dynamic_pointer_cast<shapefile::CPolyLine>(shape)) addParts(*l);
        if (const auto g = std::dynamic_pointer_cast<shapefile::CPolygon>(shape)) addParts(*g);
    }
    // fileType is the shapefile shape type code, which the tests compare with 1 for points, 3 for
    // polylines and 5 for polygons.
    return {f.fileType(), records};
}

// Shoelace sum over consecutive vertices with no wrap-around term, so it is right only for closed
// rings whose last point repeats the first. Example: (0,0),(0,1),(1,1),(1,0),(0,0) sums 0 − 1 − 1
// + 0 = −2, giving −1; negative means clockwise.
double signedArea(const Ring& r) {
    double a = 0;
    for (std::size_t i = 0; i + 1 < r.size(); ++i) a += r[i].first * r[i + 1].second - r[i + 1].first * r[i].second;
    return a / 2;
}

// ------------------------------------------------------------------ which sets

using Choice = std::tuple<bool, bool, bool, bool, bool>;  // waypoints, tracks, lines, points, selectedOnly

// Each instance gets one tuple of the five export choices and a fresh ExportTest fixture.
class SetMatrix : public ExportTest, public ::testing::WithParamInterface<Choice> {};

// The map's keys are the set suffixes, kept sorted by QMap (_tl, _tp, _tw, _w), and each value
// says whether that set must be rewritten.
TEST_P(SetMatrix, WritesExactlyTheChosenSetsAndClearsOnlyWhatWasSavedWhole) {
    const auto [waypoints, tracks, lines, points, selected] = GetParam();
    seed();
    // No closed track is selected: with selectedOnly the polygon set has no row.
    const QMap<QString, bool> written = {{QStringLiteral("_w"), waypoints},
                                         {QStringLiteral("_tl"), tracks && lines},
                                         {QStringLiteral("_tp"), tracks && lines && !selected},
                                         {QStringLiteral("_tw"), tracks && points}};
    // Every file of all four sets is first filled with its own name, so a file still holding its
    // name afterwards is one the export did not touch.
    QStringList names;
    for (const QString& suffix : written.keys())
        for (const QString& ext : kExtensions) {
            names << QStringLiteral("out%1.%2").arg(suffix, ext);
            writeBytes(out(names.back()), names.back().toLatin1());  // an earlier export's file
        }
    // Both modification flags start set, so the checks below can tell which ones a save clears.
    setFlags(true, true);
    run(1, out(QStringLiteral("out.shp")), waypoints, tracks, lines, points, selected);
    EXPECT_TRUE(state().resultatOk);
    EXPECT_TRUE(prompts->prompts().empty());
    // The waypoint flag is cleared only when waypoints were saved whole: waypoints chosen and
    // selectedOnly off; with selectedOnly on it stays set.
    EXPECT_EQ(state().modifWaypoints, !(waypoints && !selected));
    // The track flag is cleared only when tracks were saved whole and at least one of the line or
    // point sets was chosen with them.
    EXPECT_EQ(state().modifTraces, !(tracks && !selected && (lines || points)));
    // The suffix is cut from the name: for "out_tl.dbf", indexOf('.') is 6, so mid(3, 3) gives
    // "_tl". A file's content differs from its seed exactly when its set is in the written list.
    for (const QString& name : names)
        EXPECT_EQ(readBytes(out(name)) != name.toLatin1(), written[name.mid(3, name.indexOf('.') - 3)])
            << name.toStdString();
    // A .cpg is expected only beside each written table; after sorting, the folder must hold
    // exactly the seeded files plus these, so no temporary file is left and unwritten sets keep
    // theirs.
    for (const QString& suffix : written.keys())
        if (written[suffix]) names << QStringLiteral("out%1.cpg").arg(suffix);
    names.sort();
    EXPECT_EQ(folderEntries(outDir()), names);  // nothing temporary, a .cpg beside each table written
}

// Combine over five Bool generators runs all 32 combinations of the choices.
INSTANTIATE_TEST_SUITE_P(AllChoices, SetMatrix,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool(), ::testing::Bool(), ::testing::Bool(),
                                            ::testing::Bool()));

// Only a final .shp is taken off; a dot elsewhere in the name or in a folder is kept, and the four
// .shp names come in the order _w, _tl, _tp, _tw.
TEST(ShapefileSetNames, BaseAndTheFourMainFiles) {
    EXPECT_EQ(shapefileSetBase(QStringLiteral("/d/sortie.shp")), QStringLiteral("/d/sortie"));
    EXPECT_EQ(shapefileSetBase(QStringLiteral("/d/my.data.shp")), QStringLiteral("/d/my.data"));
    EXPECT_EQ(shapefileSetBase(QStringLiteral("/d.x/data")), QStringLiteral("/d.x/data"));
    EXPECT_EQ(shapefileSetShpPaths(QStringLiteral("/d/data")),
              (QStringList{QStringLiteral("/d/data_w.shp"), QStringLiteral("/d/data_tl.shp"),
                           QStringLiteral("/d/data_tp.shp"), QStringLiteral("/d/data_tw.shp")}));
    // A relative name comes back as an absolute path.
    EXPECT_TRUE(shapefileSetBase(QStringLiteral("rel.shp")).startsWith('/'));
}

// ------------------------------------------------------------------ contents

TEST_F(ExportTest, OurReaderSeesGeometryAndAttributesInBothCoordinatePairs) {
    seed();
    // Projection 1 is expected to give every coordinate times 1000, for example 4.35 becoming
    // 4350, and to rename the Lon and Lat fields to X and Y.
    for (int proj : {0, 1}) {
        const double k = proj == 1 ? 1000 : 1;
        const QString base = out(QStringLiteral("p%1").arg(proj));
        // The trailing argument picks the coordinate pair; every set is chosen and selectedOnly is
        // off.
        run(1, base + QStringLiteral(".shp"), true, true, true, true, false, proj);
        ASSERT_TRUE(state().resultatOk);
        const auto [wType, w] = readOurs(base + QStringLiteral("_w.shp"));
        DbaseTable wt = DbaseTable::open(base + QStringLiteral("_w.dbf"));
        EXPECT_EQ(wType, 1);
        ASSERT_EQ(w.size(), 3u);
        ASSERT_EQ(wt.recordCount(), 3);
        EXPECT_EQ(w[0], (Ring{{4.35 * k, 50.85 * k}}));
        EXPECT_EQ(wt.fields()[1].name, proj ? QStringLiteral("X") : QStringLiteral("Lon"));
        EXPECT_EQ(wt.fields()[2].name, proj ? QStringLiteral("Y") : QStringLiteral("Lat"));
        EXPECT_EQ(wt.number(0, 1), 4.35 * k);
        EXPECT_EQ(wt.number(2, 2), 0.0);
        EXPECT_EQ(wt.text(0, 0), QStringLiteral("Café L'église"));
        EXPECT_EQ(wt.text(0, 4), QStringLiteral("15/03/2004 10:00:00"));
        // The second waypoint's Altitude and DateMesure cells are null, not zero or empty text.
        EXPECT_TRUE(wt.isNull(1, 3) && wt.isNull(1, 4));
        // A long description is cut to its first 254 characters.
        EXPECT_EQ(wt.text(1, 5), longDescription().left(254));

        const auto [lType, l] = readOurs(base + QStringLiteral("_tl.shp"));
        EXPECT_EQ(lType, 3);
        EXPECT_EQ(l, (std::vector<Ring>{{{5.1 * k, 50.1 * k}, {5.2 * k, 50.2 * k}, {5.3 * k, 50.3 * k}}}));
        DbaseTable lt = DbaseTable::open(base + QStringLiteral("_tl.dbf"));  // "Empty" has no row either
        // Only the one open track with points is written to the line set.
        EXPECT_EQ(lt.recordCount(), 1);
        EXPECT_EQ(lt.text(0, 1), QStringLiteral("Chemin"));

        const auto [pType, p] = readOurs(base + QStringLiteral("_tp.shp"));
        EXPECT_EQ(pType, 5);
        // The polygon set holds two closed tracks; the second, "Dot", has a single location
        // written twice.
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(DbaseTable::open(base + QStringLiteral("_tp.dbf")).text(1, 0), QStringLiteral("Dot"));
        ASSERT_EQ(p[0].size(), 5u);
        EXPECT_EQ(p[0].front(), std::pair(6.0 * k, 49.0 * k));  // the first point stays first and last
        EXPECT_EQ(p[0].back(), p[0].front());
        // A negative signed area means the ring runs clockwise, the orientation the shapefile
        // format gives to outer rings.
        EXPECT_LT(signedArea(p[0]), 0);  // clockwise
        EXPECT_EQ(p[1], (Ring{{3.0 * k, 51.0 * k}, {3.0 * k, 51.0 * k}}));

        const auto [tType, t] = readOurs(base + QStringLiteral("_tw.shp"));
        DbaseTable tt = DbaseTable::open(base + QStringLiteral("_tw.dbf"));
        EXPECT_EQ(tType, 1);
        // One record per track vertex, in the order of Id_point rather than of tracks.
        ASSERT_EQ(t.size(), 8u);
        EXPECT_EQ(tt.recordCount(), 8);
        EXPECT_EQ(t[0], (Ring{{5.3 * k, 50.3 * k}}));  // Id_point order
        // Columns of the vertex table in order: Trace, Num_trace, Lon, Lat, Altitude, DateMesure,
        // Descriptio, so column 2 is the scaled longitude.
        EXPECT_EQ(tt.number(0, 0), 1.0);
        EXPECT_EQ(tt.number(0, 1), 3.0);
        EXPECT_EQ(tt.number(0, 2), 5.3 * k);
        EXPECT_EQ(tt.text(0, 5), QStringLiteral("15/03/2004 08:02:00"));
    }
    // A selected track keeps all its points; the vertex set only the selected points.
    run(1, out(QStringLiteral("s.shp")), true, true, true, true, true);
    // With selectedOnly, the line still carries all three vertices of the selected track, while
    // the vertex set holds only the one selected point.
    EXPECT_EQ(readOurs(out(QStringLiteral("s_tl.shp"))).second.at(0).size(), 3u);
    EXPECT_EQ(readOurs(out(QStringLiteral("s_tw.shp"))).second, (std::vector<Ring>{{{5.1, 50.1}}}));
    EXPECT_EQ(DbaseTable::open(out(QStringLiteral("s_tw.dbf"))).recordCount(), 1);

    // A waypoint without coordinates is a null record, not a point at (0, 0).
    {
        // DbGuard is scoped so the database is released before the export reads it.
        DbGuard db;
        // Added as the fourth waypoint, with neither longitude nor latitude.
        point(*db, {"Nulle part", QVariant(), QVariant(), 1, QVariant(), QVariant(), 0, QVariant(), 0});
    }
    run(1, out(QStringLiteral("n.shp")), true, false, false, false, false);
    shapefile::CFileName name;
    name.setFileSpec(QFile::encodeName(out(QStringLiteral("n_w.shp"))).toStdString());
    CShapeFile f;
    f.setFileSpec(name, CShapeFile::Status::Open);
    ASSERT_EQ(f.count(), 4);
    // Records are 1-based in our reader, so item(4) is the new waypoint, expected as a null shape
    // while its .dbf row keeps its name.
    EXPECT_TRUE(f.item(4)->isNull());
    EXPECT_EQ(DbaseTable::open(out(QStringLiteral("n_w.dbf"))).text(3, 0), QStringLiteral("Nulle part"));
}

// A track none of whose vertices has coordinates makes a null record, in both sets: a part
// without points would be refused by the writer and by every reader.
TEST_F(ExportTest, TracksWithoutLocatedVerticesAreNullRecords) {
    {
        DbGuard db;
        const QVariant N;
        // The fourth value marks the track as closed: only "Fermée" ends up in the polygon set,
        // where the count below is 1.
        track(*db, {1, "Perdue", N, 0, 0});
        track(*db, {2, "Fermée", N, 1, 0});
        track(*db, {3, "Chemin", N, 0, 0});
        for (int t : {1, 2}) {
            // A vertex is located only with both coordinates: the first has none, the second a
            // latitude alone, so neither track 1 nor track 2 has any located vertex.
            point(*db, {N, N, N, N, N, N, t, 1, 0});
            point(*db, {N, N, 50.0, N, N, N, t, 2, 0});
        }
        // Track 3 has a located vertex, then one without coordinates, then another located one.
        point(*db, {N, 5.0, 50.0, N, N, N, 3, 1, 0});
        point(*db, {N, N, N, N, N, N, 3, 2, 0});
        point(*db, {N, 5.5, 50.5, N, N, N, 3, 3, 0});
    }
    // Only tracks as lines are chosen, so open tracks go to _tl (Perdue and Chemin, two records)
    // and the closed one to _tp (one record).
    run(1, out(QStringLiteral("v.shp")), false, true, true, false, false);
    ASSERT_TRUE(state().resultatOk);
    for (const auto& [suffix, count] : {std::pair{"_tl", 2}, std::pair{"_tp", 1}}) {
        SCOPED_TRACE(suffix);
        const QString path = out(QStringLiteral("v%1.shp").arg(QLatin1String(suffix)));
        shapefile::CFileName name;
        name.setFileSpec(QFile::encodeName(path).toStdString());
        CShapeFile f;
        f.setFileSpec(name, CShapeFile::Status::Open);
        ASSERT_EQ(f.count(), count);
        EXPECT_TRUE(f.item(1)->isNull());
        if (count == 2) {
            // The located vertices of a track are kept in order, the others left out.
            const auto line = std::dynamic_pointer_cast<shapefile::CPolyLine>(f.item(2));
            ASSERT_TRUE(line && line->count() == 1);
            Ring ring;
            for (const auto& p : *line->item(1)) ring.emplace_back(p->x(), p->y());
            EXPECT_EQ(ring, (Ring{{5.0, 50.0}, {5.5, 50.5}}));
        }
        // shapelib is given the same file as a second reader; its records are 0-based, so record 0
        // is the same first track.
        SHPHandle h = SHPOpen(QFile::encodeName(path).constData(), "rb");
        ASSERT_NE(h, nullptr);
        SHPObject* o = SHPReadObject(h, 0);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->nSHPType, SHPT_NULL);
        SHPDestroyObject(o);
        SHPClose(h);
    }
}

TEST_F(ExportTest, ShapelibAndOgrinfoReadEverySet) {
    seed();
    run(1, out(QStringLiteral("o.shp")), true, true, true, true, false);
    ASSERT_TRUE(state().resultatOk);
    // Per set: shape type, record count, .dbf record length in bytes, the smallest X and largest Y
    // of the bounds, the .dbf field names, and lines that ogrinfo must print.
    const struct {
        const char* suffix;
        int type, count, recordLength;
        double minX, maxY;
        // "Descriptio" is cut to ten characters, the most a dBase field name can hold.
        std::vector<const char*> fields;
        QStringList ogr;
    } sets[] = {
        {"_w", SHPT_POINT, 3, 588, -4.25, 50.85, {"Nom", "Lon", "Lat", "Altitude", "DateMesure", "Descriptio"},
         {"Nom (String) = Café L'église", "Nom (String) = ?ód?", "POINT (4.35 50.85)", "Altitude (Real) = (null)",
          "DateMesure (String) = (null)", "Descriptio (String) = Église Saint-Jean"}},
        {"_tl", SHPT_ARC, 1, 509, 5.1, 50.3, {"Nom", "Descriptio"}, {"LINESTRING (5.1 50.1,5.2 50.2,5.3 50.3)"}},
        {"_tp", SHPT_POLYGON, 2, 509, 3.0, 51.0, {"Nom", "Descriptio"},
         {"POLYGON ((6 49,6.0 49.1,6.1 49.1,6.1 49.0,6 49))"}},
        {"_tw", SHPT_POINT, 8, 356, 3.0, 51.0, {"Trace", "Num_trace", "Lon", "Lat", "Altitude", "DateMesure", "Descriptio"},
         {"Num_trace (Integer64) = 3", "DateMesure (String) = 15/03/2004 08:02:00"}}};
    for (const auto& e : sets) {
        const QString base = out(QStringLiteral("o") + QLatin1String(e.suffix));
        // SHPOpen takes the name without an extension and finds the .shp and .shx itself.
        SHPHandle shp = SHPOpen(QFile::encodeName(base).constData(), "rb");
        ASSERT_NE(shp, nullptr) << e.suffix;
        int count = 0, type = 0;
        double min[4], max[4];
        // min and max hold X, Y, Z and M bounds, so min[0] is the smallest X and max[1] the
        // largest Y.
        SHPGetInfo(shp, &count, &type, min, max);
        EXPECT_EQ(std::tuple(type, count, min[0], max[1]), std::tuple(e.type, e.count, e.minX, e.maxY)) << e.suffix;
        SHPObject* o = SHPReadObject(shp, 0);
        // A point record has no parts; lines and polygons here each have exactly one.
        EXPECT_EQ(o->nParts, e.type == SHPT_POINT ? 0 : 1);
        EXPECT_EQ(o->nVertices, e.type == SHPT_POLYGON ? 5 : e.type == SHPT_ARC ? 3 : 1);
        SHPDestroyObject(o);
        SHPClose(shp);

        DBFHandle dbf = DBFOpen(QFile::encodeName(base).constData(), "rb");
        ASSERT_NE(dbf, nullptr);
        EXPECT_EQ(DBFGetRecordCount(dbf), e.count);
        // DBFGetCodePage reports what the .cpg beside the table says.
        EXPECT_STREQ(DBFGetCodePage(dbf), "1252");  // from the .cpg
        // Byte 29 of a dBase header is the language driver byte, checked as well as the .cpg.
        EXPECT_EQ(quint8(readBytes(base + QStringLiteral(".dbf"))[29]), 87);  // and the language driver
        ASSERT_EQ(DBFGetFieldCount(dbf), int(e.fields.size()));
        for (int i = 0; i < int(e.fields.size()); ++i) {
            // A dBase field name takes at most 11 bytes, plus one for the terminator.
            char name[12] = {};
            DBFGetFieldInfo(dbf, i, name, nullptr, nullptr);
            EXPECT_STREQ(name, e.fields[std::size_t(i)]);
        }
        DBFClose(dbf);
        const QByteArray b = readBytes(base + QStringLiteral(".dbf"));
        // The first byte is the dBase version and the next three the last-update date, stamped
        // from the test's fixed clock.
        EXPECT_EQ(b.left(4).toHex(), QByteArray("037c0501")) << e.suffix;  // the fixed clock's day
        // Bytes 10 and 11 hold the record length, low byte first: 588 is stored as 76 and 2, since
        // 76 + 256 × 2 = 588.
        EXPECT_EQ(quint8(b[10]) + 256 * quint8(b[11]), e.recordLength);
        // Header of 32 bytes, 32 per field descriptor and 1 terminator byte, then the records,
        // then one end-of-file byte: for _w, 32 × 6 + 33 + 588 × 3 + 1 = 1990.
        EXPECT_EQ(b.size(), 32 * int(e.fields.size()) + 33 + e.recordLength * e.count + 1);

        // -ro opens read-only, -al lists every layer and -q leaves out the layer summary, so the
        // output is mostly the features.
        const ProgramRun r = runProgram(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"),
                                                                    QStringLiteral("-q"), base + ".shp"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Each feature printed starts with "OGRFeature(", so counting it counts the records
        // ogrinfo read.
        EXPECT_EQ(r.out.count(QStringLiteral("OGRFeature(")), e.count);
        for (const QString& line : e.ogr) EXPECT_TRUE(r.out.contains(line)) << line.toStdString() << r.out.toStdString();
    }
}

// ------------------------------------------------------------------ failures

class ShapefileFailureTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        seed();
        setFlags(true, true);
        // Every test starts with an older waypoint set x_w whose files hold "old shp", "old shx"
        // and "old dbf".
        for (const QString& ext : kExtensions) writeBytes(out(QStringLiteral("x_w.") + ext), "old " + ext.toLatin1());
    }
    // The earlier waypoint set is intact and nothing temporary is left.
    void expectOldSet() {
        for (const QString& ext : kExtensions)
            EXPECT_EQ(readBytes(out(QStringLiteral("x_w.") + ext)), "old " + ext.toLatin1()) << ext.toStdString();
        // Names holding .tmp or .bak are read here as temporary files left behind by a save.
        for (const QString& name : folderEntries(outDir()))
            EXPECT_FALSE(name.contains(QStringLiteral(".tmp")) || name.contains(QStringLiteral(".bak")))
                << name.toStdString();
    }
};

TEST_F(ShapefileFailureTest, FilesInTheWayAndFullDisksKeepTheOldSet) {
    // A folder under the .dbf's name.
    QFile::remove(out(QStringLiteral("x_w.dbf")));
    // The folder holds a file, so it cannot be removed as an empty folder would be.
    ASSERT_TRUE(QDir().mkpath(out(QStringLiteral("x_w.dbf/keep"))));
    run(1, out(QStringLiteral("x.shp")), true, false, false, false, false);
    expectFailure(failureText(out(QStringLiteral("x_w.dbf"))));
    // The failed save leaves the folder and its content as they were.
    EXPECT_EQ(folderEntries(out(QStringLiteral("x_w.dbf"))), QStringList{QStringLiteral("keep")});
    QDir(out(QStringLiteral("x_w.dbf"))).removeRecursively();
    // The old .dbf is put back so the following steps start again from the whole old set.
    writeBytes(out(QStringLiteral("x_w.dbf")), "old dbf");
    expectOldSet();

    // Each .dbf the export creates gets its writes to fail once past 700, partway into the table.
    context.onDbaseCreated = [](DbaseTable& t) { t.failWritesAfter(700); };
    run(1, out(QStringLiteral("x.shp")), true, false, false, false, false);
    expectFailure(failureText(out(QStringLiteral("x_w.dbf"))));
    expectOldSet();

    context.onDbaseCreated = nullptr;
    // The first write to the .shp fails with ENOSPC, as on a full disk.
    context.onShapeFileCreated = [](CShapeFile& f) { shapefile::ShapeFileAccess::failWrite(f, 1, ENOSPC); };
    run(1, out(QStringLiteral("x.shp")), true, false, false, false, false);
    expectFailure(failureText(out(QStringLiteral("x_w.shp"))));
    expectOldSet();
    // Only x_w.shp, .shx and .dbf remain: no .cpg and no temporary file from the three failed
    // saves.
    EXPECT_EQ(folderEntries(outDir()).size(), 3);

    // A file where the folder should be.
    writeBytes(out(QStringLiteral("f.txt")), "text");
    // A regular file stands where the output folder should be, so even the first set cannot be
    // created.
    run(1, out(QStringLiteral("f.txt/out.shp")), true, true, true, true, false);
    expectFailure(failureText(out(QStringLiteral("f.txt/out_w.shp"))));
}

// Every set of one export is written before the first one is put in place: a failure in
// any set replaces nothing, and leaves nothing temporary.
TEST_F(ShapefileFailureTest, AFailureInAnySetReplacesNoSet) {
    // Each of the four sets gets files holding its stem and extension, plus a .cpg for m_w, so any
    // replaced file shows.
    for (const char* stem : {"m_w", "m_tl", "m_tp", "m_tw"})
        for (const QString& ext : kExtensions) writeBytes(out(QLatin1String(stem) + '.' + ext), stem + ext.toLatin1());
    writeBytes(out(QStringLiteral("m_w.cpg")), "UTF-8");
    const QStringList before = folderEntries(outDir());
    // Tables are counted in creation order, so failing = 1 to 4 breaks m_w, m_tl, m_tp then m_tw
    // in turn, as the expected message shows.
    for (int failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE(failing);
        int tables = 0;
        context.onDbaseCreated = [&tables, failing](DbaseTable& t) {
            if (++tables == failing) t.failWritesAfter(300);
        };
        run(1, out(QStringLiteral("m.shp")), true, true, true, true, false);
        const char* sets[] = {"m_w", "m_tl", "m_tp", "m_tw"};
        expectFailure(failureText(out(QLatin1String(sets[failing - 1]) + QStringLiteral(".dbf"))));
        // The folder lists exactly what it held before: nothing temporary, and no new .cpg beside
        // the other sets.
        EXPECT_EQ(folderEntries(outDir()), before);
        for (const char* stem : sets)
            for (const QString& ext : kExtensions)
                EXPECT_EQ(readBytes(out(QLatin1String(stem) + '.' + ext)), stem + ext.toLatin1()) << stem;
        EXPECT_EQ(readBytes(out(QStringLiteral("m_w.cpg"))), "UTF-8");
    }
    // The x_w set from SetUp has also stayed through the four failing exports.
    expectOldSet();

    // A database error: the message carries the database's, and nothing is replaced.
    {
        DbGuard db;
        // Renaming the column makes the export's query for Description fail with the database's
        // own message.
        db->exec(QStringLiteral("ALTER TABLE Points RENAME COLUMN Description TO Remarque"));
    }
    context.onDbaseCreated = nullptr;
    run(1, out(QStringLiteral("m.shp")), true, false, false, false, false);
    // The message is the program's French failure text followed by the database error.
    expectFailure(QStringLiteral("Une erreur est survenue lors de l'enregistrement : no such column: Description"));
    EXPECT_EQ(folderEntries(outDir()), before);
}

// A rename that fails once others went through: the files it put where none stood go,
// and the message names the file that failed.
TEST_F(ShapefileFailureTest, ARenameRefusedHalfWayLeavesNoneOfTheNewFiles) {
    // Just before the rename that would put r_tl.dbf in place, a folder with a file is made at
    // that name, so that rename fails after the _w files were already put in place.
    context.beforeRename = [this](const QString& name) {
        if (name == out(QStringLiteral("r_tl.dbf"))) QDir().mkpath(name + QStringLiteral("/keep"));  // in the way
    };
    // Afterwards the folder must hold what it held before plus that folder; points are not chosen,
    // so no _tw set is made.
    QStringList before = folderEntries(outDir()) << QStringLiteral("r_tl.dbf");
    before.sort();
    run(1, out(QStringLiteral("r.shp")), true, true, true, false, false);
    expectFailure(failureText(out(QStringLiteral("r_tl.dbf"))));
    // None of the new _w or _tl files remains, while the blocking folder stays.
    EXPECT_EQ(folderEntries(outDir()), before);
}

// Outside tools read our accents through the .cpg; what Windows-1252 cannot hold is "?";
// a projection file beside an older set goes, since our sets carry none.
TEST_F(ExportTest, OgrinfoReadsOurAccentsAndNoStaleProjectionStays) {
    const struct {
        const char* stored;
        const char* read;
    } rows[] = {
        {"L’œuvre – 5 € … “cité”", "L’œuvre – 5 € … “cité”"},
        {"Œuvre — ‘š’ • ™", "Œuvre — ‘š’ • ™"},
        {"π ≈ 😀 ok", "? ? ? ok"},
    };
    {
        DbGuard db;
        for (const auto& r : rows) point(*db, {QString::fromUtf8(r.stored), 4.35, 50.85, 1, QVariant(), "d", 0, QVariant(), 0});
    }
    // A stale projection and a .cpg naming UTF-8 sit where the new set goes.
    writeBytes(out(QStringLiteral("c_w.prj")), "GEOGCS[\"GCS_WGS_1984\"]");
    writeBytes(out(QStringLiteral("c_w.cpg")), "UTF-8");
    run(1, out(QStringLiteral("c.shp")), true, false, false, false, false);
    ASSERT_TRUE(state().resultatOk);
    // The .cpg is rewritten to match the Windows-1252 the .dbf text is encoded in.
    EXPECT_EQ(readBytes(out(QStringLiteral("c_w.cpg"))), "1252");
    EXPECT_FALSE(QFile::exists(out(QStringLiteral("c_w.prj"))));
    const ProgramRun r = runProgram(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), out(QStringLiteral("c_w.shp"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const auto& row : rows)
        EXPECT_TRUE(r.out.contains(QStringLiteral("  Nom (String) = ") + QString::fromUtf8(row.read) + u'\n'))
            << row.read << "\n" << r.out.toStdString();
}

// A set indexed by GIS tools and then replaced: the files that describe the old content
// go with it, the user's own files beside it stay, and a spatial query finds every new shape.
TEST_F(ExportTest, AReplacedSetTakesItsStaleIndexesAlong) {
    const struct {
        const char* name;
        bool stale;
    } rows[] = {
        {"x_w.prj", true},  {"x_w.qpj", true},  {"x_w.qix", true},     {"x_w.sbn", true},    {"x_w.sbx", true},
        {"x_w.fbn", true},  {"x_w.fbx", true},  {"x_w.ain", true},     {"x_w.aih", true},    {"x_w.atx", true},
        {"x_w.idm", true},  {"x_w.ind", true},  {"x_w.shp.xml", false}, {"x_w.notes", false}, {"x_tl.qix", false},
    };
    seed();
    run(1, out(QStringLiteral("x.shp")), true, false, false, false, false);
    ASSERT_TRUE(state().resultatOk);
    // GDAL's own spatial index over the first content.
    const ProgramRun index = runProgram(QStringLiteral("ogrinfo"), {out(QStringLiteral("x_w.shp")), QStringLiteral("-sql"),
                                                                    QStringLiteral("CREATE SPATIAL INDEX ON x_w")});
    ASSERT_EQ(index.exitCode, 0) << index.err.toStdString();
    ASSERT_TRUE(QFile::exists(out(QStringLiteral("x_w.qix"))));
    // The other files are added with their own names as content; x_w.qix is skipped since ogrinfo
    // already made it.
    for (const auto& row : rows)
        if (!QFile::exists(out(QLatin1String(row.name)))) writeBytes(out(QLatin1String(row.name)), row.name);
    // New waypoints, far from the old ones, from 10.00 to 10.19 east.
    {
        DbGuard db;
        db->exec(QStringLiteral("DELETE FROM Points"));
        // Twenty waypoints at latitude 40, longitudes 10.00 to 10.19 by 0.01, none of them near
        // the old ones.
        for (int i = 0; i < 20; ++i) point(*db, {QStringLiteral("N%1").arg(i), 10 + i * 0.01, 40.0, 1, QVariant(), "d", 0, QVariant(), 0});
    }
    run(1, out(QStringLiteral("x.shp")), true, false, false, false, false);
    ASSERT_TRUE(state().resultatOk);
    for (const auto& row : rows) EXPECT_EQ(QFile::exists(out(QLatin1String(row.name))), !row.stale) << row.name;
    for (const auto& row : rows) {
        if (!row.stale) {
            // Files that stay keep their content untouched.
            EXPECT_EQ(readBytes(out(QLatin1String(row.name))), row.name);
        }
    }
    // -spat takes minimum X and Y then maximum X and Y: 9 to 10.095 east and 39 to 41 north holds
    // 10.00 to 10.09, ten points, since 10.10 lies beyond 10.095.
    const ProgramRun query = runProgram(QStringLiteral("ogrinfo"),
                                        {QStringLiteral("-ro"), QStringLiteral("-spat"), QStringLiteral("9"), QStringLiteral("39"),
                                         QStringLiteral("10.095"), QStringLiteral("41"), QStringLiteral("-al"),
                                         out(QStringLiteral("x_w.shp"))});
    ASSERT_EQ(query.exitCode, 0) << query.err.toStdString();
    // A query over the whole set would not use the index: this one takes half of it.
    EXPECT_EQ(query.out.count(QStringLiteral("OGRFeature(x_w):")), 10) << query.out.toStdString();
}

}  // namespace
}  // namespace sotrix::test
