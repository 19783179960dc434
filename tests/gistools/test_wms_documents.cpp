// The pure parts of the WMS tool: the request address, the capabilities reader, the
// listing against the Proj table, and the configuration file writer read back.
#include "Database.h"
#include "FrenchLocale.h"
#include "OgcConfig.h"
#include "OgcWriter.h"
#include "WmsAddress.h"
#include "WmsCapabilities.h"
#include "WmsListing.h"
#include "Workspace.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace sotrix {
namespace {

// Builds an HTTP reply carrying a capabilities document; lireCapabilities accepts these bytes with
// the head in front, as the tests below show. root holds the element name with its attributes, and
// the closing tag keeps only the part before the first space, so "WMT_MS_Capabilities
// version=\"1.1.1\"" closes as "</WMT_MS_Capabilities>".
QByteArray capabilities(const QByteArray& layers, const QByteArray& formats = "<Format>image/png</Format>",
                        const QByteArray& root = "WMT_MS_Capabilities version=\"1.1.1\"") {
    return "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root +
           "><Capability><Request><GetMap>" + formats + "</GetMap></Request>" + layers + "</Capability></" +
           root.left(root.indexOf(' ') < 0 ? root.size() : root.indexOf(' ')) + ">";
}

// The one complete box used here, 4 to 5 by 50 to 51.
const QByteArray kBox = "<LatLonBoundingBox minx=\"4\" miny=\"50\" maxx=\"5\" maxy=\"51\"/>";

// A named layer titled "T " followed by its name, with optional SRS and extra elements, and always
// kBox.
QByteArray leaf(const QByteArray& name, const QByteArray& srs = {}, const QByteArray& extra = {}) {
    return "<Layer><Name>" + name + "</Name><Title>T " + name + "</Title>" + srs + extra + kBox + "</Layer>";
}

TEST(WmsAddress, TheQueryJoinsTheFirstQuestionMarkAndAMissingSchemeIsHttp) {
    const QString q = QStringLiteral("SERVICE=WMS&VERSION=1.1.1&REQUEST=GetCapabilities");
    struct Case {
        const char* typed;
        QString request;
        QString online;
    };
    // The parameters follow the first "?": a query already present gets "&" first, and one that
    // already ends in "&" gets "&&". With no "?" at all, a "?" is added. A typed address with no
    // scheme becomes http. onlineResource is the address with its scheme, plus "?" when it had
    // none.
    const std::vector<Case> cases{
        {"http://h/wms", QStringLiteral("http://h/wms?") + q, QStringLiteral("http://h/wms?")},
        {"http://h/wms?a=1", QStringLiteral("http://h/wms?a=1&") + q, QStringLiteral("http://h/wms?a=1")},
        {"http://h/wms?", QStringLiteral("http://h/wms?") + q, QStringLiteral("http://h/wms?")},
        {"http://h/wms?a=1&", QStringLiteral("http://h/wms?a=1&&") + q, QStringLiteral("http://h/wms?a=1&")},
        {"h:8080/cgi?x", QStringLiteral("http://h:8080/cgi?x&") + q, QStringLiteral("http://h:8080/cgi?x")},
        {"https://h:443/a?b?c", QStringLiteral("https://h:443/a?b?c&") + q, QStringLiteral("https://h:443/a?b?c")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto a = adresseWms(QString::fromUtf8(c.typed));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->requete, c.request);
        EXPECT_EQ(a->onlineResource, c.online);
    }
    // Refused: an empty address, a port above 65535, a port that is not a number, and an address
    // with no host.
    for (const char* refused : {"", "http://h:99999/", "http://h:abc/", "http:///x"})
        EXPECT_FALSE(adresseWms(QString::fromUtf8(refused))) << refused;
}

TEST(WmsCapabilitiesReader, SrsTokensGiveTheirWholeNumberCodes) {
    struct Case {
        const char* text;
        std::vector<qint32> codes;
    };
    // Each token separated by whitespace gives a code. EPSG:n, CRS:n and a bare number give n.
    // AUTO tokens, an empty number, a number containing letters, and one past the qint32 maximum
    // of 2147483647 give nothing.
    const std::vector<Case> cases{
        {"EPSG:4326", {4326}},           {"EPSG:4326 EPSG:31370", {4326, 31370}},
        {"EPSG:900913", {900913}},       {"CRS:84", {84}},
        {"AUTO:42001,9001,0,0", {}},     {"EPSG:99999999999", {}},
        {"4326", {4326}},                {"EPSG:", {}},
        {"EPSG:12ab", {}},               {"  EPSG:2154\n", {2154}},
    };
    for (const Case& c : cases) EXPECT_EQ(codesSrs(QString::fromUtf8(c.text)), c.codes) << c.text;
}

TEST(WmsCapabilitiesReader, ContainersLeavesCodesAndDroppedRecords) {
    const QByteArray doc = capabilities(
        "<Layer><Title>racine</Title><SRS>EPSG:31370</SRS><SRS>EPSG:4326 EPSG:2154</SRS>"
        "  <Layer><Title>groupe</Title><SRS>AUTO:42001,9001,0,0</SRS>" +
        leaf("a") + leaf("b", "<SRS>EPSG:900913</SRS><SRS>EPSG:3035</SRS>") +
        "  </Layer>"
        "  <Layer noSubsets=\"1\"><Name>tout</Name><Title>Tout</Title>" + kBox + leaf("cache") +
        "  </Layer>"
        "  <Layer><Name>sansboite</Name><Title>x</Title><SRS>EPSG:3812</SRS></Layer>"
        "  <Layer><Name>coupee</Name><Title>y</Title><LatLonBoundingBox minx=\"1\" miny=\"2\" maxx=\"3\"/></Layer>"
        "  <Layer><Title>anonyme</Title>" + kBox + "</Layer>"
        "  <Layer><Name>n</Name>" + kBox + "</Layer>"
        "</Layer>",
        "<Format>image/png</Format><Format>image/jpeg</Format>");
    const auto caps = lireCapabilities(doc);
    ASSERT_TRUE(caps);
    EXPECT_EQ(caps->version, QStringLiteral("1.1.1"));
    EXPECT_EQ(caps->formats, (QStringList{QStringLiteral("image/png"), QStringLiteral("image/jpeg")}));
    QStringList names, titles;
    std::vector<qint32> srs;
    for (const WmsLayer& l : caps->layers) names << l.name, titles << l.title, srs.push_back(l.srs);
    // Records come in document order. "racine" and "groupe" have no box, so they give none, and
    // the leaf under "tout" gives none either. A record may lack its name ("anonyme") or its title
    // ("n").
    EXPECT_EQ(names, (QStringList{"a", "b", "tout", "", "n"}));
    EXPECT_EQ(titles, (QStringList{"T a", "T b", "Tout", "anonyme", ""}));
    // b keeps its first own code. The others have no code of their own and get 31370, the root's
    // first, because the group's AUTO token yields none.
    EXPECT_EQ(srs, (std::vector<qint32>{31370, 900913, 31370, 31370, 31370}));
    // The boxless and the cut box dropped their records, not their codes.
    EXPECT_EQ(caps->codes, (std::vector<qint32>{31370, 4326, 2154, 900913, 3812}));
    // The first record's box is read back as the numbers of kBox.
    EXPECT_DOUBLE_EQ(caps->layers[0].minx, 4);
    EXPECT_DOUBLE_EQ(caps->layers[0].maxy, 51);

    // A leaf with no code anywhere gets 0, which is then a code of the document.
    const auto orphan = lireCapabilities(capabilities(leaf("seule")));
    ASSERT_TRUE(orphan);
    // The single leaf is still listed even though it has no code.
    ASSERT_EQ(orphan->layers.size(), 1u);
    EXPECT_EQ(orphan->layers[0].srs, 0);
    EXPECT_EQ(orphan->codes, std::vector<qint32>{0});
}

// A leaf under that many nested groups, each group with a code, then a sibling leaf at the top.
TEST(WmsCapabilitiesReader, ALeafNestedAtAnyDepthIsListed) {
    for (const int groups : {65, 200}) {
        SCOPED_TRACE(groups);
        QByteArray layers;
        // Each group carries its own code, 2000 plus its depth, so the outermost group has 2000.
        for (int i = 0; i < groups; ++i) layers += "<Layer><Title>g</Title><SRS>EPSG:" + QByteArray::number(2000 + i) + "</SRS>";
        layers += leaf("profonde");
        // The groups close from the innermost out. On the last pass "voisine" is placed directly
        // in the outermost group, after the deep subtree has closed, so the reader must climb back
        // out of the depth to list it.
        for (int i = 0; i < groups; ++i) layers += i == groups - 1 ? leaf("voisine") + "</Layer>" : QByteArray("</Layer>");
        const auto caps = lireCapabilities(capabilities(layers));
        ASSERT_TRUE(caps);
        QStringList names;
        for (const WmsLayer& l : caps->layers) names << l.name;
        EXPECT_EQ(names, (QStringList{"profonde", "voisine"}));
        // The deep leaf has no code of its own, and it gets 2000, the outermost group's code, not
        // the code of its nearest group.
        EXPECT_EQ(caps->layers.front().srs, 2000);
        // One code per group, all distinct.
        EXPECT_EQ(caps->codes.size(), std::size_t(groups));
    }
}

TEST(WmsCapabilitiesReader, RefusesWhatIsNoCapabilitiesDocument) {
    // Rejected: no declaration, a document cut short, an exception report, a root with no version,
    // a GetMap with no format, and empty bytes.
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"no declaration", "<WMT_MS_Capabilities version=\"1.1.1\"/>"},
        {"truncated", capabilities(leaf("a")).chopped(10)},
        {"exception report",
         "<?xml version=\"1.0\"?><ServiceExceptionReport version=\"1.1.1\"><ServiceException>x</ServiceException>"
         "</ServiceExceptionReport>"},
        {"no version", capabilities(leaf("a"), "<Format>image/png</Format>", "WMT_MS_Capabilities")},
        {"no format", capabilities(leaf("a"), "")},
        {"empty", ""},
    };
    for (const auto& [what, bytes] : cases) EXPECT_FALSE(lireCapabilities(bytes)) << what;
    // Latin-1 is decoded as declared.
    QByteArray latin = capabilities("<Layer><Name>l</Name><Title>Li\xE8ge</Title>" + kBox + "</Layer>");
    // Only the declaration contains "UTF-8", so the title's single byte is now read as declared
    // Latin-1.
    latin.replace("UTF-8", "ISO-8859-1");
    const auto caps = lireCapabilities(latin);
    ASSERT_TRUE(caps);
    EXPECT_EQ(caps->layers.at(0).title, QStringLiteral("Liège"));
}

class WmsListingTest : public test::WorkspaceTest {};

TEST_F(WmsListingTest, LinesNeedATitleANameAndAKnownSystemAndFollowTheLocale) {
    // Records: 0 is a (it inherits 31370), 1 has no name, 2 is b (own code 900913), and 3 is c
    // (4326), which has a box with negative, long and seven-digit numbers.
    const auto caps = lireCapabilities(capabilities(
        "<Layer><SRS>EPSG:31370 EPSG:900913 EPSG:4326</SRS>" + leaf("a") +
        "<Layer><Title>sans nom</Title>" + kBox + "</Layer>" + leaf("b", "<SRS>EPSG:900913</SRS>") +
        "<Layer><Name>c</Name><Title>C</Title><SRS>EPSG:4326</SRS>"
        "<LatLonBoundingBox minx=\"-0.5\" miny=\"50.831963\" maxx=\"1234567.25\" maxy=\"51\"/></Layer></Layer>"));
    ASSERT_TRUE(caps);
    Database db(path(QStringLiteral("sotrix.mdb")));
    for (bool french : {false, true}) {
        SCOPED_TRACE(french ? "fr_BE" : "C");
        // Each pass starts from the C locale, so the first pass does not depend on the locale the
        // tests run under.
        QLocale::setDefault(QLocale::c());  // whatever locale the tests run under
        std::unique_ptr<test::FrenchLocale> locale;
        if (french) {
            locale = std::make_unique<test::FrenchLocale>();
            ASSERT_TRUE(locale->active());
        }
        const ListeWms l = listeWms(db, *caps);
        // Only a and c give lines: the unnamed layer has no name, and b's 900913 is not a system
        // the database knows.
        ASSERT_EQ(l.lignes.size(), 2u);
        EXPECT_EQ(l.lignes[0].record, 0);
        EXPECT_EQ(l.lignes[1].record, 3);
        // The numbers follow the locale's decimal mark, with no grouping of thousands and with all
        // their digits kept.
        const QString c = french ? QStringLiteral("C - projection : WGS 84 - X : -0,5 ; 1234567,25 - Y : 50,831963 ; 51")
                                 : QStringLiteral("C - projection : WGS 84 - X : -0.5 ; 1234567.25 - Y : 50.831963 ; 51");
        EXPECT_EQ(texteLigne(caps->layers[3], l.lignes[1].desc), c);
        // The line names 31370's system, but the box stays in the capabilities' longitude and
        // latitude.
        EXPECT_TRUE(texteLigne(caps->layers[0], l.lignes[0].desc).startsWith(QStringLiteral("T a - projection : BD72 / Belgian Lambert 72 - X : 4 ; 5")));
        // The systems of the listed lines, 31370 first and then 4326, each once.
        ASSERT_EQ(l.systemes.size(), 2u);
        EXPECT_EQ(l.systemes[0].epsg, 31370);
        EXPECT_EQ(l.systemes[1].desc, QStringLiteral("WGS 84"));
    }
}

TEST(OgcWriterTest, NumbersEscapesAndTheReaderGetsBackWhatWasWritten) {
    // The leading zero is dropped below one in size (.5, -.5), zero is written as "0", at most 15
    // significant digits are kept (one third), and small values take an exponent.
    const std::vector<std::pair<double, const char*>> numbers{
        {0.5, ".5"}, {-0.5, "-.5"}, {0, "0"}, {150000.125, "150000.125"}, {-176.25, "-176.25"},
        {1e-7, "1e-07"}, {4.367486, "4.367486"}, {1.0 / 3, ".333333333333333"}};
    for (const auto& [v, text] : numbers) EXPECT_EQ(nombreOgc(v), QString::fromLatin1(text)) << text;

    ContenuOgc c;
    c.version = QStringLiteral("1.1.1");
    c.onlineResource = QStringLiteral("http://h/wms?x=1&y=\"2\"");
    c.formats = {QStringLiteral("image/png"), QStringLiteral("image/svg+xml; mode=<x>")};
    c.epsg = 31370;
    // In the order minx, miny, maxx, maxy, as the extents line below shows.
    c.extent = {-0.5, 2, 3.25, 0.75};
    c.layers = {QStringLiteral("Zones & <parcs>"), QStringLiteral("Liège")};
    const QByteArray bytes = texteOgc(c);
    EXPECT_TRUE(bytes.startsWith("<wms_client_config>\r\n  <wms_version>1.1.1</wms_version>\r\n"));
    // "&" and the quotes in the address are written as entities.
    EXPECT_TRUE(bytes.contains("  <online_resource>http://h/wms?x=1&amp;y=&quot;2&quot;</online_resource>\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n  <extents minx=\"-.5\" miny=\"2\" maxx=\"3.25\" maxy=\".75\"></extents>\r\n"));
    // Markup characters are escaped, and the accented name is written in UTF-8.
    EXPECT_TRUE(bytes.contains("    <layer>Zones &amp; &lt;parcs&gt;</layer>\r\n    <layer>Li\xC3\xA8ge</layer>\r\n"));
    EXPECT_TRUE(bytes.endsWith("  </layer_list>\r\n</wms_client_config>\r\n"));
    // Every line ends with CRLF; no bare LF is written.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));

    // Reading the bytes back must restore each field; ".5" and "-.5" come back as 0.5 and -0.5.
    const OgcConfig back = lireConfigurationOgc(bytes);
    ASSERT_TRUE(back.extents);
    EXPECT_DOUBLE_EQ(back.extents->minX, -0.5);
    EXPECT_DOUBLE_EQ(back.extents->maxY, 0.75);
    EXPECT_EQ(back.wms.onlineResource, c.onlineResource);
    EXPECT_EQ(back.wms.formats, c.formats);
    EXPECT_EQ(back.wms.layers, c.layers);
    // The code comes back as the text "EPSG:" followed by the number.
    EXPECT_EQ(back.wms.srs, QStringLiteral("EPSG:31370"));
    EXPECT_EQ(back.wms.version, c.version);
}

}  // namespace
}  // namespace sotrix
