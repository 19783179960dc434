/*
 * Redraws the full view of a workspace on canvases of two screen sizes, 1920 x 1080 and then 3840
 * x 2160. At each size the form's picture is resized, the view fitted and warmed up, and then
 * kRuns redraws are timed against a FloorRead of the same rows. The BareStyle built from the
 * view's scale sizes the floor's areas and draws the exact picture once with QPainter, and the
 * last redraw's image is checked against it. The wall times of each size are kept per run, so the
 * 4K redraw can be set against the 1080 one run by run at the end.
 */
#include "ScreenSizes.h"

#include "BareDraw.h"
#include "FloorRead.h"
#include "MapCanvas.h"
#include "PictureCheck.h"
#include "Report.h"
#include "State.h"
#include "frmAccueil.h"
#include "viewmath.h"

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <vector>

namespace sotrix::bench {

bool compareScreenSizes(frmAccueil& form, const MapData& data, const QString& databasePath) {
    const struct {
        const char* name;
        int width, height;
    } sizes[] = {{"1920 x 1080", 1920, 1080}, {"3840 x 2160", 3840, 2160}};
    std::vector<double> redraws[2];  // wall
    bool allFaithful = true;
    for (int s = 0; s < 2; ++s) {
        const auto& size = sizes[s];
        form.picture1()->setFixedSize(size.width, size.height);
        // Pending events are handled so that the new fixed size is in place before the view is
        // fitted and redrawn.
        QApplication::processEvents();
        form.zoomGlobal();
        form.redraw();  // warm-up
        ViewState& v = form.viewState();
        const CanvasScale sc = echelleVue(v, size.width, size.height, state().facteurTaille);
        BareStyle style;
        style.left = sc.left;
        style.top = sc.top;
        // Pixels per map unit: a 1920 px canvas over a view 96,000 units wide gives kx = 0.02.
        style.kx = size.width / sc.width;
        style.ky = size.height / sc.height;
        // abs keeps the disc radius positive whatever the signs of the symbol size and the scale.
        style.radius = std::abs(v.tailleSymbole * style.kx);
        style.penWidth = drawWidthFor(size.height, state().facteurTaille);
        style.colours[0] = unsigned(state().paramCouleur);
        style.colours[1] = unsigned(state().paramCouleurSel);
        // The floor's areas come from the same scale, radius and pen as the redraw, so it reads
        // the rows the redraw would.
        const FloorRead floor(databasePath, floorAreas(sc, size.width, style.radius, style.penWidth));

        std::vector<double> ours, floors, rFloor, wallFloor;
        long long rows = 0;
        for (int run = 0; run < kRuns; ++run) {
            // A redraw of an unchanged view draws nothing: each run wipes the picture first.
            form.picture1()->cls();
            const Time o = timed([&] { form.redraw(); });
            const Time f = timed([&] { rows = floor.read(); });
            redraws[s].push_back(o.wall);
            ours.push_back(o.cpu);
            floors.push_back(f.cpu);
            wallFloor.push_back(f.wall);
            // Our wall time over the floor's CPU time, because the redraw may read on other
            // threads.
            rFloor.push_back(o.wall / f.cpu);
        }
        // The exact picture, once: QPainter drawing every disc.
        const BareScene every = sceneOf(data, style, nullptr);
        QImage exact(size.width, size.height, QImage::Format_RGB32);
        const Time painter = timed([&] { drawBare(exact, every, style); });
        // Only the picture left by the last run is checked, with the exact image serving as both
        // references.
        const test::PictureCheck check = test::checkPicture(form.picture1()->image(), exact, exact);
        allFaithful = allFaithful && check.faithful();

        std::printf("\nfull view on %s (discs of radius %.1f, pen %d; the floor reads %lld rows)\n", size.name,
                    style.radius, style.penWidth, rows);
        line("frmAccueil::redraw (database + canvas):", ours, redraws[s]);
        line("floor, the same rows read by sqlite3:", floors, wallFloor);
        std::printf("  %-40s %8.1f ms, once\n", "QPainter drawing every disc:", painter.cpu * 1e3);
        ratios("the floor:", rFloor, "at most 3");
        std::printf("  pixels differing from the exact picture: %lld of %lld drawn, %lld of them along a disc's edge, "
                    "%lld off its drawing: %s\n",
                    check.differing, check.drawn, check.byDiscs, check.offDrawing,
                    check.faithful() ? "faithful" : "NOT FAITHFUL");
    }
    std::vector<double> r;
    // Each redraws vector holds kRuns wall times, so run i at 4K is divided by run i at 1080.
    for (int run = 0; run < kRuns; ++run) r.push_back(redraws[1][size_t(run)] / redraws[0][size_t(run)]);
    std::printf("\n");
    ratios("the 1080 redraw (4K):", r, "at most 2.5");
    return allFaithful;
}

}  // namespace sotrix::bench
