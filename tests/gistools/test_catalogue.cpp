// The raster catalogue tool: the folder walk, the list's commands, and catalogues built
// by the real gdaltindex (or a stub) with their failures, drawn as the reference layer.
#include "test_reference_fixture.h"

#include "RasterCatalogue.h"
#include "ShapeFileAccess.h"
#include "State.h"
#include "StubTools.h"
#include "frmCatalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QCheckBox>

#include <algorithm>

namespace sotrix {
namespace {

using test::GisData;

// The success message, expected once after each conversion that works.
const QString kCree = QStringLiteral("Le catalogue a été créé.");

// Each test gets a new catalogue form on top of the reference-layer set-up.
class Catalogue : public test::ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        tool = std::make_unique<frmCatalogue>();
    }
    void TearDown() override {
        // The form is destroyed before the base tear-down, while what ReferenceTest set up is
        // still in place.
        tool.reset();
        ReferenceTest::TearDown();
    }
    // Widgets are found by object name; a renamed widget gives null, which the callers
    // dereference.
    QListWidget* files() { return tool->findChild<QListWidget*>(QStringLiteral("lst_fichiers")); }
    QStringList items() {
        QStringList out;
        for (int i = 0; i < files()->count(); ++i) out << files()->item(i)->text();
        return out;
    }
    QLineEdit* destination() { return tool->findChild<QLineEdit*>(QStringLiteral("txt_destination")); }
    // The tree: a.tif, B.TIF; sub/carte_motif, d.tiff, e.jpg; sub/deeper/f.img; sub/boucle -> root.
    void tree() {
        QDir root(data->folder());
        ASSERT_TRUE(root.mkpath(QStringLiteral("arbre/sub/deeper")));
        // An ASSERT inside the lambda leaves only the lambda, so tree() goes on to the next tile
        // after a failure.
        const auto tile = [&](const QString& name, const QStringList& options) {
            ASSERT_FALSE(data->raster(QStringLiteral("arbre/") + name, options).isEmpty()) << name.toStdString();
        };
        tile(QStringLiteral("a.tif"), GisData::tile1());
        tile(QStringLiteral("B.TIF"), GisData::tile2());
        // A raster with no extension, and d.tiff beside it: the walk is expected to list the first
        // and not the second.
        tile(QStringLiteral("sub/carte_motif"), GisData::tile1());
        tile(QStringLiteral("sub/d.tiff"), GisData::tile1());
        tile(QStringLiteral("sub/e.jpg"), GisData::tile1(QStringLiteral("JPEG")));
        tile(QStringLiteral("sub/deeper/f.img"), GisData::tile1(QStringLiteral("HFA")));
        // The link points back to the tree's root, so a walk that followed it would never end; the
        // expected lists hold no path through it.
        ASSERT_TRUE(QFile::link(data->path(QStringLiteral("arbre")), data->path(QStringLiteral("arbre/sub/boucle"))));
    }
    QString arbre(const QString& name) const { return data->path(QStringLiteral("arbre/") + name); }
    // The catalogue's location values, in record order, through ogrinfo.
    QStringList locations(const QString& shp) {
        QByteArray out;
        // If ogrinfo fails the list is empty, and any comparison with a non-empty expectation
        // fails.
        if (!test::runTool(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), QStringLiteral("-q"), shp}, &out)) return {};
        QStringList values;
        // Each record prints its field as "location (String) = value"; the value is the rest of
        // the trimmed line.
        for (const QString& line : QString::fromUtf8(out).split(u'\n'))
            if (line.trimmed().startsWith(QStringLiteral("location (String) = ")))
                values << line.trimmed().mid(QStringLiteral("location (String) = ").size());
        return values;
    }
    // The message boxes' texts, dialogs left out.
    QStringList messages() const {
        QStringList out;
        for (const test::Prompt& p : prompts->prompts())
            if (p.kind == test::PromptKind::Message) out << p.text;
        return out;
    }

    std::unique_ptr<frmCatalogue> tool;
};

TEST_F(Catalogue, FoldersFilesAndTheListCommands) {
    tree();
    // The walk's expected order is the root's files, then sub, then sub/deeper.
    const QStringList deep{arbre("a.tif"), arbre("B.TIF"), arbre("sub/carte_motif"), arbre("sub/e.jpg"),
                           arbre("sub/deeper/f.img")};
    for (bool sub : {false, true}) {
        SCOPED_TRACE(sub);
        const FichiersDossier found = fichiersInDossier(data->path(QStringLiteral("arbre")), sub);
        // Without sub-folders only the first two entries, the root's a.tif and B.TIF, are found.
        EXPECT_EQ(found.rasters, sub ? deep : deep.mid(0, 2));
        EXPECT_TRUE(found.illisibles.isEmpty());
    }
    // Through the form: a folder with its sub-folders, then two files picked at once.
    tool->findChild<QCheckBox*>(QStringLiteral("chk_sous"))->setChecked(true);
    // The folder is given with a trailing slash, and the listed paths must still come out without
    // a doubled separator.
    prompts->answerFolder(data->path(QStringLiteral("arbre/")));
    tool->cmd_repertoire_Click();
    prompts->answerOpen(FileChoice{{arbre("sub/d.tiff"), arbre("a.tif")}, 1});
    tool->cmd_fichier_Click();
    // Picked files are appended after the folder's; a.tif appears twice, so duplicates are kept.
    EXPECT_EQ(items(), deep + QStringList({arbre("sub/d.tiff"), arbre("a.tif")}));
    // The remembered folder is that of the first picked file, sub/d.tiff giving sub.
    EXPECT_EQ(state().dernierDossier, arbre("sub"));
    const test::Prompt& open = prompts->prompts().back();
    EXPECT_EQ(open.file.title, QStringLiteral("Ajouter un fichier"));
    EXPECT_TRUE(open.file.multiple);
    EXPECT_EQ(open.file.filters.size(), 5);
    EXPECT_EQ(open.file.filters.at(1), QStringLiteral("Tiff (*.tif)"));
    // A cancelled folder dialog leaves the seven items as they were.
    prompts->answerFolder(std::nullopt);
    tool->cmd_repertoire_Click();
    EXPECT_EQ(items().size(), 7);

    // "Effacer" removes every selected item and keeps the order of the rest.
    for (int row : {0, 3, 6}) files()->item(row)->setSelected(true);
    tool->cmd_effacer_Click();
    EXPECT_EQ(items(), (QStringList{deep[1], deep[2], deep[4], arbre("sub/d.tiff")}));
    tool->cmd_effacer_tout_Click();
    EXPECT_TRUE(items().isEmpty());

    // Unreadable folders are told after the walk, which goes on.
    if (::geteuid() != 0) {
        // Write-only leaves no read or search right, so sub/deeper cannot be listed.
        QFile::setPermissions(arbre("sub/deeper"), QFileDevice::WriteOwner);
        const FichiersDossier found = fichiersInDossier(data->path(QStringLiteral("arbre")), true);
        EXPECT_EQ(found.illisibles, QStringList{arbre("sub/deeper")});
        // The four found are the five of the full walk less f.img, inside the unreadable folder.
        EXPECT_EQ(found.rasters.size(), 4);
        // Rights restored so the temporary tree can be removed afterwards.
        QFile::setPermissions(arbre("sub/deeper"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST_F(Catalogue, TheRealGdaltindexIndexesEachListedRasterAndReplacesAnOldCatalogue) {
    tree();
    prompts->answerFolder(data->path(QStringLiteral("arbre")));
    tool->cmd_repertoire_Click();
    // The catalogue must hold one record per listed raster, in list order.
    const QStringList listed = items();
    // The save dialog answers "cat" without an extension; the destination field shows it with .shp
    // added.
    prompts->answerSave(FileChoice{{data->path(QStringLiteral("cat"))}, 1});
    tool->cmd_destination_Click();
    tool->cmd_convert_Click();
    const QString shp = data->path(QStringLiteral("cat.shp"));
    EXPECT_EQ(destination()->text(), shp);
    EXPECT_EQ(messages(), QStringList{kCree});
    EXPECT_EQ(locations(shp), listed);

    // Replace: the old records are gone, the new one alone is there.
    tool->cmd_effacer_tout_Click();
    prompts->answerOpen(FileChoice{{arbre("B.TIF")}, 1});
    tool->cmd_fichier_Click();
    prompts->clear();
    // No to the replacement question leaves the old catalogue untouched and shows no success
    // message.
    prompts->answer(Answer::No);
    tool->cmd_convert_Click();
    EXPECT_EQ(locations(shp), listed) << "No keeps the old catalogue";
    prompts->clear();
    prompts->answer(Answer::Yes);
    tool->cmd_convert_Click();
    // Yes: first the question naming the existing file, then the success message.
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("Le fichier '") + shp +
                                                 QStringLiteral("' existe déjà.\nVoulez-vous le remplacer ?"),
                                             kCree}));
    // Only B.TIF remains, so replacing does not append to the old records.
    EXPECT_EQ(locations(shp), QStringList{arbre("B.TIF")});

    // Drawn as a raster catalogue: both tile colours from a catalogue of both tiles.
    tool->cmd_effacer_tout_Click();
    prompts->answerOpen(FileChoice{{arbre("a.tif"), arbre("B.TIF")}, 1});
    tool->cmd_fichier_Click();
    prompts->clear();
    prompts->answer(Answer::Yes);
    tool->cmd_convert_Click();
    prompts->clear();
    standardView();
    // The catalogue is chosen as reference type 6, which the form then holds.
    choose(shp, 6);
    cmdAddShp_Click(*form);
    EXPECT_EQ(form->typeCoucheRef, 6);
    // One point inside each tile's extent, each drawn in that tile's colour.
    EXPECT_TRUE(colourAt(150500, 169300, test::kOrange));
    EXPECT_TRUE(colourAt(153500, 169300, QColor(7, 7, 7)));
}

TEST_F(Catalogue, TilesUnderAccentedPathsAreDrawn) {
    struct Case {
        const char* tile;  // under the data folder
        QStringList options;
        QColor colour;
        // When set, the tile is renamed to these raw bytes and reached by walking its folder.
        QByteArray latin1 = {};  // the tile renamed to these bytes, and its folder added
        const char* shown = nullptr;  // then the end of the list's text
    };
    const std::vector<Case> cases{
        {"Données été/tuile.tif", GisData::tile1(), test::kOrange},
        {"Œuvres/carte à l'échelle.tif", GisData::greyTile(QStringLiteral("GTiff"), 90), QColor(90, 90, 90)},
        {"plain/tile.tif", GisData::greyTile(QStringLiteral("GTiff"), 20), QColor(20, 20, 20)},
        {"archive/x.tif", GisData::greyTile(QStringLiteral("GTiff"), 60), QColor(60, 60, 60), "archive/\xE9t\xE9.tif",
         "/archive/été.tif"},
    };
    standardView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        QString tile = data->path(QString::fromUtf8(c.tile));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(tile).absolutePath()));
        ASSERT_FALSE(data->raster(QString::fromUtf8(c.tile), c.options).isEmpty());
        // The catalogue's own name is accented too, and sits beside the tile.
        const QString shp = QFileInfo(tile).absolutePath() + QStringLiteral("/catalogue été.shp");
        tool->cmd_effacer_tout_Click();
        prompts->clear();
        if (c.latin1.isEmpty()) {
            prompts->answerOpen(FileChoice{{tile}, 1});
            tool->cmd_fichier_Click();
        } else {
            tile = data->renameToBytes(tile, c.latin1);
            prompts->answerFolder(QFileInfo(tile).absolutePath());
            tool->cmd_repertoire_Click();
            ASSERT_EQ(items().size(), 1);
            EXPECT_TRUE(items().front().endsWith(QString::fromUtf8(c.shown))) << items().front().toStdString();
        }
        destination()->setText(shp);
        tool->cmd_convert_Click();
        EXPECT_EQ(messages(), QStringList{kCree});

        prompts->clear();
        // The previous case's layer is cleared so that its tile cannot show in this case's view.
        form->setReferenceLayer({});
        choose(shp, 6);
        cmdAddShp_Click(*form);
        // Only the open dialog: no error message when the layer is added.
        EXPECT_EQ(promptTrail(), QStringList{QStringLiteral("open")});
        EXPECT_EQ(form->coucheRef, shp);
        EXPECT_TRUE(colourAt(150500, 169300, c.colour));
        // The catalogue holds one tile, so the point beside it stays white.
        EXPECT_TRUE(colourAt(153500, 169300, test::kWhite)) << "nothing beside the tile";
    }
}

TEST_F(Catalogue, TilesWiderThanEightBitsShareOneScaleWithoutASeam) {
    // Two tiles side by side, each a ramp from west to east: 1000..1995 and 2000..2995.
    const auto ramp = [&](const char* name, int base, int west) {
        // A 200 by 100 grid of 10 m cells covers 2000 m: ouest spans 150000 to 152000 and est
        // 152000 to 154000, and each cell holds base + 5 × column.
        QByteArray grid = "ncols 200\nnrows 100\nxllcorner " + QByteArray::number(west) + "\nyllcorner 169000\ncellsize 10\n";
        for (int row = 0; row < 100; ++row) {
            for (int col = 0; col < 200; ++col) grid += QByteArray::number(base + 5 * col) + ' ';
            grid += '\n';
        }
        writeFile(data->path(QString::fromLatin1(name)), grid);
        return data->path(QString::fromLatin1(name));
    };
    const QStringList grids{ramp("ouest.asc", 1000, 150000), ramp("est.asc", 2000, 152000)};
    // A tile drawn alone over the catalogue's range: MapServer's stretch of a value.
    const auto grey = [](int value) { return std::clamp((value - 1000) * 256 / 1995, 0, 255); };
    standardView();
    // Both a 16-bit integer and a floating-point type must use the catalogue-wide range.
    for (const char* type : {"Int16", "Float32"}) {
        SCOPED_TRACE(type);
        QStringList tiles;
        for (const QString& grid : grids) {
            // Tile names extend the grid's name, for example ouest.ascInt16.tif.
            tiles << grid + QLatin1String(type) + QStringLiteral(".tif");
            ASSERT_TRUE(test::runTool(QStringLiteral("gdal_translate"),
                                      {QStringLiteral("-q"), QStringLiteral("-ot"), QString::fromLatin1(type),
                                       QStringLiteral("-a_srs"), QStringLiteral("EPSG:31370"), grid, tiles.back()}));
        }
        form->setReferenceLayer({});
        prompts->clear();
        choose(data->catalogue(QStringLiteral("rampe") + QLatin1String(type) + QStringLiteral(".shp"), tiles), 6);
        cmdAddShp_Click(*form);
        EXPECT_EQ(promptTrail(), QStringList{QStringLiteral("open")});
        // One range for both tiles, from the lowest value of ouest to the highest of est; a
        // per-tile stretch would show a seam at the edge.
        EXPECT_TRUE(fileBytes(path(QStringLiteral("sotrix.map"))).contains("PROCESSING \"SCALE=1000,2995\"\r\n"));
        // Every column of the view, across the edge between the tiles.
        for (int column = 0; column < 400; ++column) {
            // Column 199 is value 1995, grey 127; column 200 is value 2000, grey 128: a single
            // step across the edge, within the tolerance of 4.
            const int g = grey(1000 + (column / 200) * 1000 + 5 * (column % 200));
            ASSERT_TRUE(colourAt(150005 + 10 * column, 169500, QColor(g, g, g), 4)) << column;
        }
    }
}

TEST_F(Catalogue, RefusalsAndFailuresGiveTheirMessages) {
    const QString tif = data->raster(QStringLiteral("t.tif"), GisData::tile1());
    const auto erreur = [](const QString& cat, const QString& raster) {
        return QStringLiteral("Une erreur est survenue lors de la création du catalogue '") + cat +
               QStringLiteral("' avec le fichier '") + raster + QStringLiteral("'.");
    };
    // Three refusals in turn: no file and no name, a name but no file, then a file but no name;
    // only the last gives the other text.
    tool->cmd_convert_Click();
    destination()->setText(data->path(QStringLiteral("c.shp")));
    tool->cmd_convert_Click();
    destination()->clear();
    files()->addItem(tif);
    tool->cmd_convert_Click();
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("Vous devez sélectionner un fichier."),
                                             QStringLiteral("Vous devez sélectionner un fichier."),
                                             QStringLiteral("Vous devez saisir non de fichier pour le catalogue.")}));

    // A folder with a .shp name, for a catalogue that cannot be created as a file.
    QDir(data->folder()).mkdir(QStringLiteral("dossier.shp"));
    // A tile whose path is 264 bytes, past the 254 that a catalogue's location holds.
    const QString deep = QStringLiteral("profond/") +
                         QString(264 - data->path(QStringLiteral("profond/")).toUtf8().size() - 6, u'd');
    ASSERT_TRUE(QDir(data->folder()).mkpath(deep));
    const QString longTile = data->raster(deep + QStringLiteral("/t.tif"), GisData::tile1());
    ASSERT_EQ(longTile.toUtf8().size(), 264);
    struct Case {
        const char* what;
        QString catalogue;
        bool hide;
        bool withStderr;
        QString added = {};   // a raster listed after the first, which the message names
        QString detail = {};  // the message's second line
    };
    const std::vector<Case> cases{
        {"a folder that does not exist", data->path(QStringLiteral("nulle/part/c.shp")), false, true},
        {"a .shp that is a folder", data->path(QStringLiteral("dossier.shp")), false, false},
        {"no gdaltindex", data->path(QStringLiteral("c.shp")), true, false},
        {"a path longer than a catalogue holds", data->path(QStringLiteral("long.shp")), false, false, longTile,
         QStringLiteral("Le chemin de ce fichier dépasse les 254 caractères qu'un catalogue peut contenir.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh stubs for each case; hideRealTools makes gdaltindex unavailable for the third
        // case.
        test::StubTools stubs;
        if (c.hide) stubs.hideRealTools();
        prompts->clear();
        destination()->setText(c.catalogue);
        // The extra raster stays listed after t.tif, and the message must name it rather than
        // t.tif.
        if (!c.added.isEmpty()) files()->addItem(c.added);
        tool->cmd_convert_Click();
        ASSERT_EQ(messages().size(), 1);
        const QString text = messages().front();
        // Every failure message starts with the catalogue and the raster that failed.
        const QString head = erreur(c.catalogue, c.added.isEmpty() ? tif : c.added);
        EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
        if (c.withStderr) {
            EXPECT_GT(text.count(u'\n'), 0) << "the tool's standard error follows";
        }
        if (!c.detail.isEmpty()) {
            EXPECT_EQ(text, head + u'\n' + c.detail);
            // The too-long path fails without leaving any of the catalogue's files behind.
            for (const char* ext : {".shp", ".shx", ".dbf", ".prj"})
                EXPECT_FALSE(QFileInfo::exists(c.catalogue.chopped(4) + QLatin1String(ext))) << ext;
        }
        EXPECT_EQ(prompts->prompts().front().icon, Icon::Exclamation);
    }
}

TEST_F(Catalogue, OneRunPerRasterInListOrderWithTheSameCatalogue) {
    test::StubTools stubs;
    // The stub appends its first two arguments to a calls file and creates the first, the
    // catalogue, as gdaltindex would.
    stubs.add(QStringLiteral("gdaltindex"), QStringLiteral("A1=$(sed -n 1p \"$LOG.args\"); A2=$(sed -n 2p \"$LOG.args\")\n"
                                                          "echo \"$A1|$A2\" >> \"$STUBS/calls\"; touch \"$A1\""));
    // A duplicate and a backslash are passed as given: three rasters make three runs.
    const QStringList rasters{QStringLiteral("/x/un.tif"), QStringLiteral("/x/deux\\.tif"), QStringLiteral("/x/un.tif")};
    int steps = 0;
    const QString cat = data->path(QStringLiteral("k.shp"));
    // The step callback runs once per raster that succeeds.
    const ResultatCatalogue r = creeCatalogue(cat, rasters, [&] { ++steps; });
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(steps, 3);
    QFile calls(stubs.folder() + QStringLiteral("/calls"));
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(calls.readAll()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{cat + "|/x/un.tif", cat + "|/x/deux\\.tif", cat + "|/x/un.tif"}));
    // A run that exits non-zero stops the rest and brings its standard error.
    stubs.add(QStringLiteral("gdaltindex"), QStringLiteral("echo \"mauvais $(sed -n 2p \"$LOG.args\")\" >&2; exit 1"));
    steps = 0;
    const qsizetype before = stubs.runs(QStringLiteral("gdaltindex")).size();
    const ResultatCatalogue failed = creeCatalogue(cat, rasters, [&] { ++steps; });
    EXPECT_FALSE(failed.ok);
    // The first raster fails, the rest are not run and the callback is never called.
    EXPECT_EQ(failed.raster, rasters[0]);
    EXPECT_EQ(failed.erreur, QStringLiteral("mauvais /x/un.tif"));
    EXPECT_EQ(steps, 0);
    // The stub log records a start and an end for each run, so one run adds two entries.
    EXPECT_EQ(stubs.runs(QStringLiteral("gdaltindex")).size(), before + 2) << "one run, started and ended";
}

}  // namespace
}  // namespace sotrix
