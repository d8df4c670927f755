/*
 * Gives the picture tests their Qt application, sample data and small tools. A global googletest
 * environment, registered before main runs, creates the application ahead of the first test and
 * destroys it after the last, so tests can use fonts and painters without any setup.
 */
#include "PictureTestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>

namespace tarnel::test {

namespace {

// The fonts and the painter need one application object for the whole run.
class ApplicationEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The platform is chosen while the application is constructed, so the default must be set
        // first; a value from the caller wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps a reference to argc and uses argv for its whole life, so locals
        // would dangle after SetUp.
        static int argc = 1;
        static char name[] = "tests_picture";
        static char* argv[] = { name, nullptr };
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};

// Googletest owns and deletes the environment; only the registration matters here.
[[maybe_unused]] ::testing::Environment* const environment
    = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

QuestionOverview SmallOverview()
{
    QuestionOverview overview;
    overview.centre = QStringLiteral("kaffee");
    overview.groups = {
        { QStringLiteral("wie"),
            { QStringLiteral("wie lange kaffee ziehen lassen"), QStringLiteral("wie viel kaffee pro tasse"),
                QStringLiteral("wie kaffee entkalken") } },
        { QStringLiteral("was"), { QStringLiteral("was kostet kaffee & milch"), QStringLiteral("was ist <kaffee>") } },
        { QStringLiteral("mit"), { QStringLiteral("kaffee mit \"hafermilch\"") } },
        { QStringLiteral("oder"),
            { QStringLiteral("kaffee oder tee"), QStringLiteral("kaffee oder kakao"),
                QStringLiteral("kaffee oder mate") } },
        { OtherGroupName, { QStringLiteral("kaffee größe"), QStringLiteral("kaffeemühle ölig") } },
    };
    return overview;
}

QStringList SvgTexts(const QByteArray& svg)
{
    QStringList texts;
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        // Text in child elements is joined into one entry: "a" followed by a nested "b" gives
        // "ab".
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"text")
            texts.append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    // A parse error also ends the loop, so it is told apart from the real end here.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return texts;
}

// The left factor applies first: with point (10, 20), device (100, 50) and zoom 2, (13, 20) goes
// to (3, 0), (6, 0), then (106, 50).
QTransform ViewTransform(const QPointF& point, const QPointF& device, qreal zoom)
{
    return QTransform::fromTranslate(-point.x(), -point.y()) * QTransform::fromScale(zoom, zoom)
        * QTransform::fromTranslate(device.x(), device.y());
}

QString ArtifactPath(const QString& fileName)
{
    const QString folder = QDir::currentPath() + QStringLiteral("/artifacts");
    QDir().mkpath(folder);
    return folder + u'/' + fileName;
}

} // namespace tarnel::test
