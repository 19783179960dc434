// The view: extents of the global and selection views, span, centre, the canvas scale,
// symbol size and line width, and the redraw's guards.
#include "test_fixture.h"

#include "Database.h"
#include "MapCanvas.h"
#include "ReferenceRenderer.h"
#include "State.h"
#include "viewmath.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace sotrix {
namespace {

using test::MapviewTest;

// How long a start-up may take to draw its map, however slow the build.
constexpr int kFirstDrawBoundMs = 30000;

// The symbol is a 125th of the pixel count. 625 gives 5, half is 2.5, rounded to even 2; 875 gives
// 3.5, rounded to 4; 8100 gives 32.4, above 32, so 1. Zero also gives 1, and the factor 1.2 lifts
// 300 from 1 to 2.
TEST(ViewMath, LineWidthIsHalfASymbolInPixelsTimesTheFactorRoundedHalfToEven) {
    EXPECT_EQ(drawWidthFor(300, 1.0), 1);
    EXPECT_EQ(drawWidthFor(300, 1.2), 2);
    EXPECT_EQ(drawWidthFor(625, 1.0), 2);
    EXPECT_EQ(drawWidthFor(875, 1.0), 4);
    EXPECT_EQ(drawWidthFor(8100, 1.0), 1) << "above 32 falls back to 1";
    EXPECT_EQ(drawWidthFor(200, 0.8), 1);
    EXPECT_EQ(drawWidthFor(0, 1.0), 1);
}


TEST(ViewMath, GlobalViewCoversPointsAndTheLayerWhileItIsSet) {
    ViewState v;
    ReferenceLayer ref;
    // With no points and no layer the extent is ±1, and the size is the larger side times 1.05: 2
    // × 1.05 = 2.1.
    vueGlobale(v, std::nullopt, ref);
    EXPECT_EQ(v.vueMinX, -1);
    EXPECT_EQ(v.vueMaxX, 1);
    EXPECT_EQ(v.vueMinY, -1);
    EXPECT_EQ(v.vueMaxY, 1);
    EXPECT_NEAR(v.tailleVue, 2.1, 1e-12);
    EXPECT_EQ(v.centreX, 0);
    EXPECT_EQ(v.centreY, 0);

    ref.refMinX = 0, ref.refMaxX = 100, ref.refMinY = 0, ref.refMaxY = 50;
    vueGlobale(v, std::nullopt, ref);
    EXPECT_NEAR(v.tailleVue, 2.1, 1e-12) << "a layer extent without a layer path plays no part";
    // With a layer path the layer extent counts: its larger side, 100, times 1.05 gives 105,
    // centred on (50, 25).
    ref.coucheRef = QStringLiteral("/data/fond.shp");
    vueGlobale(v, std::nullopt, ref);
    EXPECT_NEAR(v.tailleVue, 105, 1e-9);
    EXPECT_NEAR(v.centreX, 50, 1e-12);
    EXPECT_NEAR(v.centreY, 25, 1e-12);

    // The point extent is merged with the layer's: X -20..100, Y 0..300. The larger side, 300,
    // times 1.05 gives 315.
    vueGlobale(v, Extent{-20, 10, 30, 300}, ref);
    EXPECT_EQ(v.vueMinX, -20);
    EXPECT_EQ(v.vueMaxX, 100);
    EXPECT_EQ(v.vueMinY, 0);
    EXPECT_EQ(v.vueMaxY, 300);
    EXPECT_NEAR(v.tailleVue, 315, 1e-9);
}


TEST_F(MapviewTest, GlobalViewOfOnePointAndOfTwoPointsWithEqualX) {
    insertWaypoint(QStringLiteral("a"), 1000, 2000);
    form->zoomGlobal();
    EXPECT_NEAR(form->centreX, 1000, 1e-9);
    EXPECT_NEAR(form->centreY, 2000, 1e-9);
    // A lone point gets the same 2.1 size as an empty view, centred on the point.
    EXPECT_NEAR(form->tailleVue, 2.1, 1e-9);

    addTrack(QStringLiteral("t"), {{1000, 2400}});
    form->zoomGlobal();
    EXPECT_EQ(form->vueMinX, 1000) << "no margin when only X is equal";
    EXPECT_EQ(form->vueMaxX, 1000);
    // X is equal, so it keeps its exact bounds. The Y span of 400 gives 420, centred at 2200.
    EXPECT_NEAR(form->tailleVue, 1.05 * 400, 1e-9);
    EXPECT_NEAR(form->centreY, 2200, 1e-9);
}


TEST_F(MapviewTest, SelectionViewLeavesEverythingAloneWhenNothingIsSelected) {
    insertWaypoint(QStringLiteral("a"), 0, 0);
    // Every field gets an odd value so that any write by zoomSelect would show.
    form->vueMinX = 1, form->vueMaxX = 2, form->vueMinY = 3, form->vueMaxY = 4;
    form->tailleVue = 5, form->centreX = 6, form->centreY = 7, form->rapportAspect = 8, form->tailleSymbole = 9;
    form->zoomSelect();
    EXPECT_EQ(form->vueMinX, 1);
    EXPECT_EQ(form->vueMaxX, 2);
    EXPECT_EQ(form->vueMinY, 3);
    EXPECT_EQ(form->vueMaxY, 4);
    EXPECT_EQ(form->tailleVue, 5);
    EXPECT_EQ(form->centreX, 6);
    EXPECT_EQ(form->centreY, 7);
    EXPECT_EQ(form->rapportAspect, 8);
    EXPECT_EQ(form->tailleSymbole, 9);
}

TEST_F(MapviewTest, SelectionViewOfOneWaypointTakesItsMarginFromAllData) {
    insertWaypoint(QStringLiteral("ouest"), 0, 0);
    insertWaypoint(QStringLiteral("est"), 10000, 3000);
    insertWaypoint(QStringLiteral("choisi"), 4000, 1000, true);
    ReferenceLayer ref;
    ref.coucheRef = QStringLiteral("fond.shp");
    ref.refMinX = -1e6, ref.refMaxX = 1e6, ref.refMinY = -1e6, ref.refMaxY = 1e6;
    form->setReferenceLayer(ref);
    form->zoomSelect();
    // 105 is 1.05 × 100: the bounds 3950 and 1050 sit 50 on each side of the selected point, a
    // span unrelated to the layer's 2e6.
    EXPECT_NEAR(form->tailleVue, 105, 1e-9);
    EXPECT_NEAR(form->centreX, 4000, 1e-9);
    EXPECT_NEAR(form->centreY, 1000, 1e-9);
    EXPECT_EQ(form->vueMinX, 3950);
    EXPECT_EQ(form->vueMaxY, 1050);

    // A selected track counts through its points.
    addTrack(QStringLiteral("t"), {{100, 100}, {300, 200}}, false, true);
    form->zoomSelect();
    EXPECT_EQ(form->vueMinX, 100);
    EXPECT_EQ(form->vueMaxX, 4000);
    // The selection spans X 100..4000 and Y 100..1000. The larger span, 3900, sets the size.
    EXPECT_NEAR(form->tailleVue, 3900 * 1.05, 1e-9);
}

TEST_F(MapviewTest, RedrawBuildsAViewAndScalesTheCanvasToIt) {
    insertWaypoint(QStringLiteral("a"), 0, 0);
    insertWaypoint(QStringLiteral("b"), 200, 100);
    QSignalSpy redrawn(form.get(), &frmAccueil::redrawn);
    form->redraw();
    EXPECT_EQ(redrawn.count(), 1);
    // Points span 200 by 100, so the size is 200 × 1.05 = 210. The 400 × 300 canvas widens that to
    // 210 × 4/3 = 280. The left edge is the centre 100 minus 140, the top is 50 plus 105, and the
    // height is negative because Y points up.
    EXPECT_NEAR(form->tailleVue, 210, 1e-9);
    EXPECT_NEAR(canvas->scaleHeight(), -210, 1e-9);
    EXPECT_NEAR(canvas->scaleWidth(), 280, 1e-9);
    EXPECT_NEAR(canvas->scaleLeft(), 100 - 140, 1e-9);
    EXPECT_NEAR(canvas->scaleTop(), 50 + 105, 1e-9);
    EXPECT_NEAR(form->tailleSymbole, 210.0 / 125, 1e-12);
    EXPECT_EQ(canvas->drawWidth(), 1);
}

TEST_F(MapviewTest, WithEveryLayerBoxClearedTheMapIsWhiteWithItsScaleSet) {
    insertWaypoint(QStringLiteral("a"), 0, 0);
    addTrack(QStringLiteral("t"), {{-10, 0}, {10, 0}});
    for (const char* name : {"chkRef", "chkTrace", "chkWaypoint"}) box(name)->setChecked(false);
    viewAt(0, 0, 100);
    EXPECT_TRUE(allWhite());
    // Nothing is drawn, but the canvas scale is still set from the view.
    EXPECT_NEAR(canvas->scaleHeight(), -100, 1e-9);
}

TEST_F(MapviewTest, AZeroHeightCanvasDrawsNothingAndTheNextResizeRedraws) {
    insertWaypoint(QStringLiteral("a"), 5, 5);
    canvas->setFixedSize(400, 0);
    QApplication::processEvents();
    QSignalSpy redrawn(form.get(), &frmAccueil::redrawn);
    // At zero height the redraw builds the view but emits nothing and leaves the image null.
    // Setting a real height later must redraw on its own within 2 seconds.
    EXPECT_NO_THROW(form->redraw());
    EXPECT_EQ(redrawn.count(), 0);
    EXPECT_GT(form->tailleVue, 0) << "the view is built all the same";
    EXPECT_TRUE(canvas->image().isNull());

    canvas->setFixedSize(400, 300);
    ASSERT_TRUE(redrawn.wait(2000));
    EXPECT_EQ(pixelAt(5, 5), test::kBlue);
    EXPECT_TRUE(prompts->prompts().empty());
}

TEST_F(MapviewTest, AResizeRedrawsOnceWhateverRedrawCameBeforeItSettled) {
    insertWaypoint(QStringLiteral("a"), 5, 5);
    form->redraw();
    const struct {
        const char* what;
        bool redrawBeforeSettling;
        int redraws;
    } cases[] = {
        {"a resize alone", false, 1},
        {"a resize, then a redraw at the new size before it settles", true, 1},
    };
    int height = 300;
    for (const auto& c : cases) {
        QSignalSpy redrawn(form.get(), &frmAccueil::redrawn);
        // Each case grows the canvas by 20 pixels. A redraw at the new size before the resize
        // settles must not add a second redraw.
        canvas->setFixedSize(400, height += 20);
        QApplication::processEvents();
        if (c.redrawBeforeSettling) form->redraw();
        QTest::qWait(300);
        EXPECT_EQ(redrawn.count(), c.redraws) << c.what;
        EXPECT_EQ(pixelAt(5, 5), test::kBlue) << c.what;
    }
}

TEST_F(MapviewTest, AResizeBeforeAnyViewBuildsNone) {
    insertWaypoint(QStringLiteral("a"), 5, 5);
    QSignalSpy redrawn(form.get(), &frmAccueil::redrawn);
    canvas->setFixedSize(300, 200);
    // With no view built yet (tailleVue 0), a resize builds none and draws nothing.
    QTest::qWait(300);
    EXPECT_EQ(redrawn.count(), 0);
    EXPECT_EQ(form->tailleVue, 0);
}

// Paints the reference layer green. Given a form, asks it for a redraw from inside the first
// rendering, as a timer could while it is awaited.
class GreenRenderer : public ReferenceRenderer {
public:
    explicit GreenRenderer(frmAccueil* form = nullptr) : form_(form) {}
    // inside detects re-entry. The first call asks for a redraw while still inside, and each call
    // writes a 4 × 4 green PNG where the redraw reads it.
    void render(double, double, double, double, QSize, const QString& imagePath) override {
        ++calls;
        EXPECT_FALSE(inside) << "renderer entered twice";
        inside = true;
        if (calls == 1 && form_) form_->redraw();
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::green);
        img.save(imagePath, "PNG");
        inside = false;
    }
    int calls = 0;
    bool inside = false;

private:
    frmAccueil* form_;
};

TEST_F(MapviewTest, ARedrawAskedForDuringARedrawRunsAfterIt) {
    auto renderer = std::make_shared<GreenRenderer>(form.get());
    form->setReferenceRenderer(renderer);
    ReferenceLayer ref;
    ref.coucheRef = QStringLiteral("fond.shp");
    ref.refMaxX = 10, ref.refMaxY = 10;
    form->setReferenceLayer(ref);
    QSignalSpy redrawn(form.get(), &frmAccueil::redrawn);
    form->redraw();
    // The inner request neither re-enters the renderer nor is lost: it runs after the outer
    // redraw, giving two renderings and two signals.
    EXPECT_EQ(renderer->calls, 2);
    EXPECT_EQ(redrawn.count(), 2);
    EXPECT_EQ(pixelAt(5, 5), QColor(Qt::green));
}

// The picture's cache key moves with any paint on it: a redraw drew when it moved. After
// each change the redraw draws, and a second one, with nothing changed, does not.
TEST_F(MapviewTest, ARedrawDrawsOnlyWhenSomethingItDrawsHasChanged) {
    insertWaypoint(QStringLiteral("a"), 0, 0);
    addTrack(QStringLiteral("t"), {{0, 0}, {200, 100}});
    form->setReferenceRenderer(std::make_shared<GreenRenderer>());
    ReferenceLayer fond;
    fond.coucheRef = QStringLiteral("fond.shp"), fond.refMaxX = 10, fond.refMaxY = 10;
    form->setReferenceLayer(fond);
    const auto bascule = [this](const char* nom) {
        // Signals are blocked, so only the box state changes; the redraw must notice it by itself.
        return [this, nom] { const QSignalBlocker bloque(box(nom)); box(nom)->setChecked(!box(nom)->isChecked()); };
    };
    const struct {
        const char* what;
        std::function<void()> change;
        bool draws = true;
    } rows[] = {
        {"nothing", [] {}, false},
        {"the view", [&] { form->centreX += 1; }},
        {"the symbol size", [&] { form->tailleSymbole *= 2; }},
        {"the canvas size", [&] { canvas->setFixedSize(canvas->size() + QSize(10, 10)); QApplication::processEvents(); }},
        {"the tracks box", bascule("chkTrace")},
        {"the waypoints box", bascule("chkWaypoint")},
        {"the reference box", bascule("chkRef")},
        {"the colour", [] { state().paramCouleur ^= 0xFF; }},
        {"the selection colour", [] { state().paramCouleurSel ^= 0xFF; }},
        {"the size factor", [] { state().facteurTaille *= 2; }},
        {"the reference layer", [&] { fond.coucheRef = QStringLiteral("autre.shp"), form->setReferenceLayer(fond); }},
        {"the reference renderer", [&] { form->setReferenceRenderer(std::make_shared<GreenRenderer>()); }},
        {"a write by the program", [&] { insertWaypoint(QStringLiteral("b"), 5, 5); }},
        {"a write by another connection",
         [] { Database(databasePath()).exec(QStringLiteral("update Points set X = X + 1 where Trace = 0")); }},
        {"a paint on the canvas", [&] { canvas->circle(0, 0, 1, 0); }},
    };
    // The first redraw sets the baseline for the cache key.
    form->redraw();
    for (const auto& r : rows) {
        r.change();
        // After each change the first redraw must change the cache key (except for "nothing") and
        // the second must not. Both emit redrawn once.
        for (const bool draws : {r.draws, false}) {
            const qint64 before = canvas->image().cacheKey();
            QSignalSpy redrawn(form.get(), &frmAccueil::redrawn);
            form->redraw();
            EXPECT_EQ(canvas->image().cacheKey() != before, draws) << r.what << (draws ? "" : ", then nothing");
            EXPECT_EQ(redrawn.count(), 1) << r.what;
        }
    }
}

TEST_F(MapviewTest, StartUpListsAndDrawsRowsLeftByAnAbnormalEnd) {
    insertWaypoint(QStringLiteral("reste"), 10, 10, true);
    addTrack(QStringLiteral("vieille"), {{0, 0}, {20, 0}});
    // A new form opens the database already holding rows, with one waypoint selected. Form_Load
    // builds a view, and the lists and labels must show the rows.
    form = std::make_unique<frmAccueil>();
    canvas = form->picture1();
    canvas->setFixedSize(400, 300);
    ASSERT_TRUE(form->Form_Load());
    EXPECT_GT(form->tailleVue, 0);
    QSignalSpy redrawn(form.get(), &frmAccueil::redrawn);
    form->show();
    ASSERT_TRUE(redrawn.wait(kFirstDrawBoundMs)) << "the map is drawn once the window shows";
    EXPECT_EQ(list("lstWaypoint")->count(), 1);
    EXPECT_EQ(list("lstTrace")->count(), 1);
    EXPECT_EQ(label("lblWaypoints")->text(), QStringLiteral("Waypoints (1/1) :"));
    EXPECT_EQ(pixelAt(10, 10), test::kRed);
    EXPECT_TRUE(near(5, 0, test::kBlue));
}

TEST_F(MapviewTest, StartUpDrawsTheMapOnceAfterTheWindowShows) {
    insertWaypoint(QStringLiteral("reste"), 10, 10);
    form = std::make_unique<frmAccueil>();
    canvas = form->picture1();
    canvas->setFixedSize(400, 300);
    QSignalSpy redrawn(form.get(), &frmAccueil::redrawn);
    ASSERT_TRUE(form->Form_Load());
    // Form_Load alone draws nothing. The first draw comes after show, and no second follows within
    // 300 ms.
    EXPECT_EQ(redrawn.count(), 0) << "nothing is drawn before the window shows";
    form->show();
    ASSERT_TRUE(redrawn.wait(kFirstDrawBoundMs)) << "the map is drawn once the window shows";
    EXPECT_FALSE(redrawn.wait(300)) << "and only once";
    EXPECT_EQ(redrawn.count(), 1);
    EXPECT_EQ(pixelAt(10, 10), test::kBlue);
}

TEST_F(MapviewTest, StartUpOfAnEmptyWorkspaceBuildsNoView) {
    form = std::make_unique<frmAccueil>();
    ASSERT_TRUE(form->Form_Load());
    // With no rows, Form_Load leaves tailleVue at 0.
    EXPECT_EQ(form->tailleVue, 0);
}

}  // namespace
}  // namespace sotrix
