// Waypoints and tracks on the map: colours, layering, rings, and what draws nothing.
// The view is 400 x 300 pixels, centred on (0, 0), 100 units high: 3 pixels per unit.
#include "test_fixture.h"

#include "Database.h"
#include "MapCanvas.h"
#include "PictureCheck.h"
#include "RoundPenLine.h"
#include "State.h"
#include "scaled_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>
#include <cstring>

namespace sotrix {
namespace {

using test::kBlue;
using test::kRed;
using test::kWhite;
using test::MapviewTest;

TEST_F(MapviewTest, WaypointsAreFilledDiscsWithTheSelectionOnTop) {
    insertWaypoint(QStringLiteral("libre"), 0, 0);
    insertWaypoint(QStringLiteral("choisi"), 20, 0, true);
    insertWaypoint(QStringLiteral("dessous"), -20, 0);
    insertWaypoint(QStringLiteral("dessus"), -20, 0, true);
    viewAt(0, 0, 100);
    EXPECT_EQ(pixelAt(0, 0), kBlue);
    EXPECT_EQ(canvas->image().pixelColor(200, 150), kBlue);
    EXPECT_EQ(pixelAt(20, 0), kRed);
    EXPECT_EQ(pixelAt(-20, 0), kRed) << "selected over unselected";
    // Radius tailleVue / 125 = 0.8 unit = 2.4 pixels.
    EXPECT_EQ(canvas->image().pixelColor(202, 150), kBlue);
    // At 3 pixels per unit the 2.4-pixel radius ends short of pixel 204, four pixels right of the
    // centre pixel (200, 150), so that pixel stays white. The same holds five pixels below, at
    // (200, 155).
    EXPECT_EQ(canvas->image().pixelColor(204, 150), kWhite);
    EXPECT_EQ(canvas->image().pixelColor(200, 155), kWhite);
}

// Selected is stored here as -1 rather than 1, on the waypoint, on the track row and on the
// track's points, and both kinds are still expected in the selection colour.
TEST_F(MapviewTest, AnyNonZeroSelectedDrawsInTheSelectionColour) {
    const qint64 w = insertWaypoint(QStringLiteral("vrai"), 0, 10);
    const qint64 t = addTrack(QStringLiteral("t"), {{-20, -10}, {20, -10}});
    {
        DbGuard db;
        // The "or Trace = ?" clause marks every point of the track as well, so the track row and
        // its points agree.
        db->exec(QStringLiteral("update Points set Selected = -1 where Id_point = ? or Trace = ?"), {w, t});
        db->exec(QStringLiteral("update Trace set Selected = -1 where Id_trace = ?"), {t});
    }
    viewAt(0, 0, 100);
    EXPECT_EQ(pixelAt(0, 10), kRed);
    EXPECT_TRUE(near(0, -10, kRed));
}

TEST_F(MapviewTest, SymbolsFollowTheSizeFactorAndColoursFollowTheSettings) {
    state().facteurTaille = 1.2;
    state().paramCouleur = 0x00FF00;  // green
    insertWaypoint(QStringLiteral("a"), 0, 0);
    viewAt(0, 0, 100);
    EXPECT_NEAR(form->tailleSymbole, 0.96, 1e-12);
    EXPECT_EQ(canvas->drawWidth(), 2);
    EXPECT_EQ(pixelAt(0, 0), QColor(0, 255, 0));
    EXPECT_EQ(canvas->image().pixelColor(197, 150), QColor(0, 255, 0)) << "2.88 pixels";
}

// The third argument closes the track, so three vertices give three edges. The checks sample the
// midpoints: (0,-10) on the base, (10,5) on (20,-10)-(0,20), and (-10,5) on the closing edge
// (0,20)-(-20,-10). The white origin inside shows that the outline is stroked and not filled.
TEST_F(MapviewTest, AClosedTriangleIsARingAndAnOpenOneIsTwoLines) {
    const std::vector<QPointF> triangle{{-20, -10}, {20, -10}, {0, 20}};
    addTrack(QStringLiteral("ferme"), triangle, true);
    viewAt(0, 0, 100);
    EXPECT_TRUE(near(0, -10, kBlue));
    EXPECT_TRUE(near(10, 5, kBlue));
    EXPECT_TRUE(near(-10, 5, kBlue)) << "closing edge";
    EXPECT_EQ(pixelAt(0, 0), kWhite) << "a ring, not a filled polygon";
}

// The fourth argument selects the track, so its two edges come out red. The closing edge's
// midpoint is checked in both colours, so that neither a red nor a blue stroke is tolerated there.
TEST_F(MapviewTest, AnOpenTrackLeavesItsClosingEdgeWhite) {
    addTrack(QStringLiteral("ouverte"), {{-20, -10}, {20, -10}, {0, 20}}, false, true);
    viewAt(0, 0, 100);
    EXPECT_TRUE(near(0, -10, kRed));
    EXPECT_TRUE(near(10, 5, kRed));
    EXPECT_FALSE(near(-10, 5, kRed));
    EXPECT_FALSE(near(-10, 5, kBlue));
}

// One point has no segment, and an empty list has nothing to draw. Closing either must not draw
// anything, and allWhite requires every pixel of the canvas to be untouched.
TEST_F(MapviewTest, TracksOfOneOrNoPointDrawNothingClosedOrNot) {
    addTrack(QStringLiteral("un"), {{0, 0}});
    addTrack(QStringLiteral("un fermé"), {{10, 10}}, true);
    addTrack(QStringLiteral("vide"), {});
    addTrack(QStringLiteral("vide fermée"), {}, true, true);
    viewAt(0, 0, 100);
    EXPECT_TRUE(allWhite());
}

TEST_F(MapviewTest, TrackPointsGetNoDiscsAndWaypointsNoLines) {
    addTrack(QStringLiteral("t"), {{-10, 0}, {10, 0}});
    insertWaypoint(QStringLiteral("a"), -10, 10);
    insertWaypoint(QStringLiteral("b"), 10, 10);
    viewAt(0, 0, 100);
    const QPointF end = canvas->toPixel(10, 0);
    // Two pixels beyond the track's end, to the right and then above, lie inside a 2.4-pixel disc
    // but outside the line's own round cap, so white there means no disc was drawn.
    EXPECT_EQ(canvas->image().pixelColor(int(end.x()) + 2, int(end.y())), kWhite);
    EXPECT_EQ(canvas->image().pixelColor(int(end.x()), int(end.y()) - 2), kWhite);
    // Midway between the two waypoints stays white: waypoints are never joined by a line.
    EXPECT_EQ(pixelAt(0, 10), kWhite);
}

// The selected track is added first, yet it wins at the crossing at the origin, so layering
// follows selection and not insertion order. Its neighbour at (10,0) keeps the plain colour.
TEST_F(MapviewTest, ASelectedTrackLiesOverAnUnselectedOneItCrosses) {
    addTrack(QStringLiteral("dessus"), {{0, -20}, {0, 20}}, false, true);
    addTrack(QStringLiteral("dessous"), {{-20, 0}, {20, 0}});
    viewAt(0, 0, 100);
    EXPECT_EQ(pixelAt(0, 0), kRed);
    EXPECT_TRUE(near(10, 0, kBlue));
}

TEST_F(MapviewTest, PointsAreJoinedInTheirTrackOrderNotTheirStorageOrder) {
    // Stored 1, 3, 2: the path goes (0,0) -> (10,10) -> (20,0).
    const qint64 id = addTrack(QStringLiteral("zigzag"), {{0, 0}, {20, 0}, {10, 10}});
    {
        DbGuard db;
        // Because of the filter, 5 - Num_trace swaps 2 and 3 and leaves 1 alone: (20,0) becomes
        // point 3 and (10,10) becomes point 2.
        db->exec(QStringLiteral("update Points set Num_trace = 5 - Num_trace where Trace = ? and Num_trace > 1"), {id});
    }
    viewAt(0, 0, 100);
    EXPECT_TRUE(near(5, 5, kBlue));
    EXPECT_TRUE(near(15, 5, kBlue));
    // (10,0) lies on the segment (0,0)-(20,0) that storage order would draw, so it must stay
    // clear.
    EXPECT_FALSE(near(10, 0, kBlue));
}

TEST_F(MapviewTest, LayerBoxesChooseWhatIsDrawn) {
    addTrack(QStringLiteral("t"), {{-20, 5}, {20, 5}});
    insertWaypoint(QStringLiteral("a"), 0, 0);
    // Each click toggles a layer box, and the checks after it expect the map redrawn with no
    // viewAt call in between.
    box("chkWaypoint")->click();
    EXPECT_EQ(pixelAt(0, 0), kWhite);
    box("chkWaypoint")->click();
    box("chkTrace")->click();
    EXPECT_EQ(pixelAt(0, 0), kBlue) << "discs still filled without tracks";
    EXPECT_FALSE(near(10, 5, kBlue));
    box("chkTrace")->click();
    EXPECT_TRUE(near(10, 5, kBlue));
    // Toggling the layers raises no prompt.
    EXPECT_TRUE(prompts->prompts().empty());
}

// -99999 is handled as an ordinary coordinate. The segment from it to (0,0) must cross the view at
// (-20,0), and the next segment must pass through (5,5).
TEST_F(MapviewTest, APointAtMinus99999IsJoinedLikeAnyOther) {
    addTrack(QStringLiteral("loin"), {{-99999, 0}, {0, 0}, {10, 10}});
    viewAt(0, 0, 100);
    EXPECT_TRUE(near(-20, 0, kBlue));
    EXPECT_TRUE(near(5, 5, kBlue));
}

TEST_F(MapviewTest, APointWithoutCoordinatesIsSkippedAndItsNeighboursJoined) {
    const qint64 id = addTrack(QStringLiteral("trou"), {{-20, 0}, {0, 30}, {20, 0}});
    insertWaypoint(QStringLiteral("sans"), 0, -20);
    {
        DbGuard db;
        // The track's middle point (0,30) loses Y. The path is then expected straight from (-20,0)
        // to (20,0) through the origin, and (-10,15) on the dropped segment stays clear.
        db->exec(QStringLiteral("update Points set Y = null where Trace = ? and Num_trace = 2"), {id});
        // Trace = 0 reaches the waypoint at (0,-20), which loses X. Its disc must not then be
        // drawn at X = 0.
        db->exec(QStringLiteral("update Points set X = null where Trace = 0"));
    }
    viewAt(0, 0, 100);
    EXPECT_TRUE(near(0, 0, kBlue));
    EXPECT_FALSE(near(-10, 15, kBlue));
    EXPECT_EQ(pixelAt(0, -20), kWhite) << "a waypoint without X is not drawn at 0";
    EXPECT_TRUE(prompts->prompts().empty());
}

TEST(RoundPenLine, PaintsThePixelsThePainterPaints) {
    // Lines of every length, their ends anywhere or on whole and half pixels, every way
    // round, on pictures at device pixel ratios of 1, 1.5 and 2.
    const struct {
        int width;
        double scale, longest;
        int snap;  // ends put on 1/snap of a pixel, 0 for anywhere
    } cases[] = {
        {2, 1, 0.05, 0}, {2, 1, 4, 0}, {2, 1, 4, 2}, {3, 1, 0.05, 0}, {3, 1, 4, 1}, {3, 1, 90, 2},
        {4, 1, 4, 0},    {5, 1, 4, 2}, {8, 1, 90, 0}, {32, 1, 4, 1},  {1, 2, 4, 0},  {3, 1.5, 4, 0},
    };
    // A fixed seed makes every run draw the same 200 segments per case.
    QRandomGenerator rng(35);
    for (const auto& c : cases) {
        // Both pictures are 300 × scale pixels on a side, 450 at 1.5. Only exact gets the device
        // pixel ratio, so QPainter works in logical pixels there, while the pen is handed the
        // scale itself.
        QImage exact(int(300 * c.scale), int(300 * c.scale), QImage::Format_RGB32), ours(exact.size(), exact.format());
        exact.setDevicePixelRatio(c.scale);
        RoundPenLine pen(c.width, c.scale, QPointF(0, 0));
        int differingRows = 0;
        for (int i = 0; i < 200; ++i) {
            // Snapping rounds to the nearest 1/snap of a pixel: with snap 2, 100.37 becomes
            // round(200.74) / 2 = 100.5.
            auto at = [&](QPointF p) { return c.snap ? QPointF(std::round(p.x() * c.snap), std::round(p.y() * c.snap)) / c.snap : p; };
            // Starts fall in [100, 200) and lengths stay under 90, so each end stays within [10,
            // 290), inside the 300-pixel picture.
            const QPointF a = at(QPointF(100 + rng.bounded(100.0), 100 + rng.bounded(100.0)));
            const double angle = rng.bounded(2 * M_PI), length = rng.bounded(c.longest);
            const QPointF b = at(a + length * QPointF(std::cos(angle), std::sin(angle)));
            exact.fill(Qt::white);
            ours.fill(Qt::white);
            {
                QPainter painter(&exact);
                painter.setPen(QPen(Qt::blue, c.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                // The reference draws nothing when both ends coincide, so a zero-length segment
                // from the pen must leave its picture white too.
                if (a != b) painter.drawLine(a, b);
            }
            // draw must report success for every segment, zero-length ones included.
            ASSERT_TRUE(pen.draw(ours, a, b, QColor(Qt::blue).rgb()));
            for (int y = 0; y < ours.height(); ++y)
                differingRows += std::memcmp(exact.constScanLine(y), ours.constScanLine(y), size_t(ours.bytesPerLine())) != 0;
        }
        // The count is summed over all 200 segments of the case and must be zero.
        EXPECT_EQ(differingRows, 0) << "width " << c.width << " at " << c.scale << ", up to " << c.longest;
    }
}

TEST(MapCanvasDiscs, DiscsLieWhereThePainterPutsThem) {
    // Discs on a grid of centres moved at random, crowded or scattered, at screen scales 1
    // and 1.5, may each move by less than a pixel, no more. The selection's discs cover every
    // other one, apart enough that no sliver thinner than that move decides a pixel.
    const struct {
        double scale;
        int pen;
        double radius, spacing, jitter;
        bool selection;  // every other disc drawn again in the selection's colour
    } cases[] = {
        {1, 1, 2.4, 1.3, 0.2, false}, {1, 2, 3.5, 1.1, 0.2, false}, {1, 3, 5.6, 1.7, 0.2, false},
        {1, 3, 5.6, 9, 0.2, false},   {1, 5, 9.2, 2.3, 0.2, false}, {1, 12, 15, 4, 0.2, false},
        // Far apart, crowded, the selection over the rest.
        {1, 1, 2.4, 23, 1, false},    {1, 4, 8.6, 31, 1, false},    {1, 4, 8.6, 0.7, 1, false},
        {1, 3, 5.6, 17, 1, true},      {1, 1, 2.4, 9, 1, true},      {1.5, 3, 5.6, 27, 1, false},
        {1.5, 2, 3.5, 0.9, 1, false}, {1.5, 3, 5.6, 17, 1, true},
    };
    // Only the cases whose scale matches echelleEcran() run here. When it returns 1, the test ends
    // by calling lanceAEchelle(1.5) for the other cases.
    const double here = test::echelleEcran();
    QRandomGenerator rng(7);
    for (const auto& c : cases) {
        if (c.scale != here) continue;
        MapCanvas canvas;
        canvas.setFixedSize(200, 150);
        canvas.show();
        QApplication::processEvents();
        canvas.setScale(0, 0, 200, 150);  // a unit a logical pixel, Y down
        canvas.setDrawWidth(c.pen);
        canvas.cls();
        std::vector<QPointF> centres[2];
        // Centres form a grid from 20 to 180 across and from 20 to 130 down. Each centre is pushed
        // by up to jitter, so a spacing of 0.7 packs the discs tightly.
        for (double y = 20; y < 130; y += c.spacing)
            for (double x = 20; x < 180; x += c.spacing) {
                centres[0].emplace_back(x + rng.bounded(c.jitter), y + rng.bounded(c.jitter));
                // The size is taken right after the push, so the 1st, 3rd, 5th and later odd
                // centres are copied into the selection's list.
                if (c.selection && centres[0].size() % 2) centres[1].push_back(centres[0].back());
            }
        const qint32 colours[2] = {0xFF0000, 0x00FF00};
        // The plain discs are drawn first and the selection's second, so the selection covers the
        // discs it shares.
        for (const int selected : {0, 1}) {
            canvas.setFill(true, colours[selected]);
            MapCanvas::Painter(canvas).circles(centres[selected], c.radius, colours[selected]);
        }
        QImage exact(canvas.image().size(), QImage::Format_RGB32);
        exact.fill(Qt::white);
        {
            QPainter painter(&exact);
            for (const int selected : {0, 1}) {
                const QColor colour = couleurQt(colours[selected]);
                // exact has no device pixel ratio, so the pen width, the centres and the radii are
                // scaled to device pixels by hand.
                painter.setPen(QPen(colour, c.pen * c.scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.setBrush(colour);
                for (const QPointF& p : centres[selected]) painter.drawEllipse(p * c.scale, c.radius * c.scale, c.radius * c.scale);
            }
        }
        const test::PictureCheck check = test::checkPicture(canvas.image(), exact, exact);
        // Every pixel that differs must be counted under byDiscs, that is, put down to disc
        // placement.
        EXPECT_EQ(check.byDiscs, check.differing)
            << "pen " << c.pen << ", radius " << c.radius << ", spacing " << c.spacing << " at " << c.scale;
    }
    if (here == 1) test::lanceAEchelle(1.5);
}

}  // namespace
}  // namespace sotrix
