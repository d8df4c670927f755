#include "PictureTestSupport.h"
#include "picture/WheelPictureWriter.h"
#include "platform/AppError.h"
#include "support/SuggestionPhrases.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QImageReader>

#include <gtest/gtest.h>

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
