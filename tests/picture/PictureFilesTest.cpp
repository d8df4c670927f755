#include "PictureTestSupport.h"
#include "export/XmlHostileTexts.h"
#include "picture/WheelPainter.h"
#include "picture/WheelPictureWriter.h"
#include "platform/AppError.h"
#include "support/SuggestionPhrases.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tarnel::test {
namespace {

QSize expectedSize(const QRectF& bounds, qreal scale = 1)
{
    return QSize(
        static_cast<int>(std::ceil(bounds.width() * scale)), static_cast<int>(std::ceil(bounds.height() * scale)));
}

bool hasColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// The PNG is the picture at zoom 1 on white, with the groups in their colours.
TEST(PictureFiles, PngIsThePictureAtItsSizeOnWhite)
{
    TestFolder folder;
    const QuestionOverview overview = SmallOverview();
    WheelPictureWriter().WritePng(overview, folder.file(QStringLiteral("rad.png")));

    QImageReader reader(folder.file(QStringLiteral("rad.png")));
    EXPECT_EQ(reader.format(), "png");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    const WheelLayout layout = LayOutWheel(overview);
    EXPECT_EQ(image.size(), expectedSize(layout.bounds));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::white));
    for (const WheelGroup& group : layout.groups)
        EXPECT_TRUE(hasColour(image, group.colour)) << group.label.text.toStdString();
}

// A wheel larger than the limit is made smaller to fit it, keeping its proportions.
TEST(PictureFiles, LargePngIsScaledToTheLimit)
{
    TestFolder folder;
    const QuestionOverview overview = SuggestionPhrasesOverview(300);
    const QRectF bounds = LayOutWheel(overview).bounds;
    ASSERT_GT(bounds.width(), 900);
    WheelPictureWriter(600).WritePng(overview, folder.file(QStringLiteral("rad.png")));

    const QImage image(folder.file(QStringLiteral("rad.png")));
    const qreal scale = 600 / std::max(bounds.width(), bounds.height());
    EXPECT_EQ(image.size(), expectedSize(bounds, scale).boundedTo(QSize(600, 600)));
    EXPECT_EQ(std::max(image.width(), image.height()), 600);
}

// The SVG is titled "Übersicht" and holds every text of the wheel as text: the
// centre, each group's label with its count and every suggestion, markup characters
// and umlauts included.
TEST(PictureFiles, SvgHoldsEveryTextAsText)
{
    TestFolder folder;
    for (const QuestionOverview& overview : { SmallOverview(), SuggestionPhrasesOverview(300) }) {
        SCOPED_TRACE(overview.total());
        WheelPictureWriter().WriteSvg(overview, folder.file(QStringLiteral("rad.svg")));
        const QByteArray svg = folder.read(QStringLiteral("rad.svg"));
        EXPECT_TRUE(svg.contains("<title>Übersicht</title>"));
        const QStringList texts = SvgTexts(svg);
        QStringList expected { overview.centre };
        for (const OverviewGroup& group : overview.groups)
            expected += QStringList { WheelLabel(group) } + group.members;
        for (const QString& text : expected)
            EXPECT_TRUE(texts.contains(text)) << text.toStdString();
        EXPECT_EQ(texts.size(), expected.size());
    }
}

// The PNG is painted a band of rows at a time: it shows the same pixels as the picture
// painted whole, also where a text or a line crosses from one band into the next.
TEST(PictureFiles, PngPaintedInBandsIsThePicturePaintedWhole)
{
    TestFolder folder;
    const QuestionOverview overview = SuggestionPhrasesOverview(300);
    const WheelLayout layout = LayOutWheel(overview);
    ASSERT_GT(layout.bounds.height(), 1000); // several bands
    WheelPictureWriter().WritePng(overview, folder.file(QStringLiteral("rad.png")));
    const QImage written = QImage(folder.file(QStringLiteral("rad.png"))).convertToFormat(QImage::Format_RGB32);

    QImage whole(expectedSize(layout.bounds), QImage::Format_RGB32);
    whole.fill(Qt::white);
    {
        QPainter painter(&whole);
        painter.translate(-layout.bounds.topLeft());
        PaintWheel(painter, layout, layout.bounds, WheelDetail::AllText);
    }
    ASSERT_EQ(written.size(), whole.size());
    // Antialiased edges may come out a few shades apart, and a line cut at the edge of a
    // band may fall on a pixel differently; a text or a line left out would show on
    // hundreds of pixels.
    int differing = 0;
    for (int y = 0; y < whole.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(written.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
        for (int x = 0; x < whole.width(); ++x) {
            const int difference = std::max({ std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                std::abs(qBlue(a[x]) - qBlue(b[x])) });
            differing += difference > 8;
        }
    }
    EXPECT_LT(differing, 50);
}

// Texts with what XML cannot hold leave an SVG that a strict parser reads, holding
// each text as the wheel shows it; every font family has "sans-serif" behind it.
TEST(PictureFiles, SvgOfHostileTextsParsesAndNamesAGenericFamily)
{
    TestFolder folder;
    QuestionOverview overview;
    const QStringList hostile = XmlHostileTexts();
    overview.centre = hostile.first();
    for (const QString& text : hostile)
        overview.groups.append({ text, { text, QStringLiteral("kaffee ") + text } });
    WheelPictureWriter().WriteSvg(overview, folder.file(QStringLiteral("rad.svg")));
    const QByteArray svg = folder.read(QStringLiteral("rad.svg"));

    EXPECT_EQ(XmlParseError(svg), "");
    const WheelLayout layout = LayOutWheel(overview);
    QStringList shown;
    for (const WheelText& line : layout.centreLines)
        shown.append(line.text);
    for (const WheelGroup& group : layout.groups) {
        shown.append(group.label.text);
        for (const WheelText& member : group.members)
            shown.append(member.text);
    }
    QStringList texts = SvgTexts(svg);
    texts.sort();
    shown.sort();
    EXPECT_EQ(texts, shown);

    const QString family = WheelFont().family();
    const QRegularExpression attribute(QStringLiteral("font-family=\"([^\"]*)\""));
    int families = 0;
    for (auto match = attribute.globalMatch(QString::fromUtf8(svg)); match.hasNext(); ++families)
        EXPECT_EQ(match.next().captured(1), family + QStringLiteral(", sans-serif"));
    EXPECT_GT(families, 0);
}

// A file that cannot be written gives the program's German message with the reason.
TEST(PictureFiles, UnwritableTargetGivesTheGermanMessage)
{
    TestFolder folder;
    QDir(folder.path()).mkdir(QStringLiteral("ordner"));
    const struct {
        const char* name;
        QString file;
        QString reason;
    } cases[] = {
        { "missing folder", folder.file(QStringLiteral("fehlt/rad")),
            QStringLiteral("Die Datei oder der Ordner wurde nicht gefunden") },
        { "a folder", folder.file(QStringLiteral("ordner")), QStringLiteral("Das ist ein Ordner") },
    };
    const WheelPictureWriter writer;
    for (const auto& c : cases) {
        for (const bool png : { true, false }) {
            SCOPED_TRACE(std::string(c.name) + (png ? " png" : " svg"));
            try {
                png ? writer.WritePng(SmallOverview(), c.file) : writer.WriteSvg(SmallOverview(), c.file);
                ADD_FAILURE() << "no error";
            } catch (const AppError& error) {
                EXPECT_EQ(error.message(),
                    QStringLiteral("Datei \"") + c.file + QStringLiteral("\" kann nicht erstellt werden. ") + c.reason);
            }
        }
    }
    EXPECT_FALSE(folder.exists(QStringLiteral("fehlt")));
}

// The picture of a realistic 300-suggestion list, for a reviewer to look at.
TEST(PictureFiles, Overview300ForAReviewer)
{
    const QString file = ArtifactPath(QStringLiteral("overview-300.png"));
    WheelPictureWriter().WritePng(SuggestionPhrasesOverview(300), file);
    EXPECT_FALSE(QImage(file).isNull());
}

} // namespace
} // namespace tarnel::test
