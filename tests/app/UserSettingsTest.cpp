#include "support/FormFixture.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

UserSettings marketAndPace()
{
    UserSettings chosen;
    chosen.googleLanguage = u"en"_s;
    chosen.googleCountry = u"US"_s;
    chosen.bingMarket = u"de-AT"_s;
    chosen.parallelRequests = 3;
    chosen.pauseMs = 500;
    chosen.waitWhenThrottled = true;
    return chosen;
}

TEST(UserSettings, StoredChoicesHoldAtOnceAndAreReadAtTheNextStart)
{
    FormFixture first;
    TForm1& form = first.start();
    form.Run([&form] { form.StoreUserSettings(marketAndPace()); });
    EXPECT_TRUE(first.errors.shown().empty());
    EXPECT_EQ(form.userSettings().bingMarket, u"de-AT"_s);

    FormFixture next;
    next.folder.write(u"tarnel.ini"_s, first.folder.read(u"tarnel.ini"_s));
    const UserSettings read = next.start().userSettings();
    EXPECT_TRUE(next.errors.shown().empty());
    EXPECT_EQ(read.googleLanguage, u"en"_s);
    EXPECT_EQ(read.googleCountry, u"US"_s);
    EXPECT_EQ(read.bingMarket, u"de-AT"_s);
    EXPECT_EQ(read.parallelRequests, 3);
    EXPECT_EQ(read.pauseMs, 500);
    EXPECT_TRUE(read.waitWhenThrottled);
}

TEST(UserSettings, ABrokenFileAtStartIsReportedTheDefaultsHoldAndTheWindowStarts)
{
    FormFixture f;
    f.folder.write(u"tarnel.ini"_s, "[Einstellungen]\nGoogleLanguage=de\nParallelRequests=12\n");
    TForm1& form = f.start();

    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_EQ(f.errors.shown()[0].title, u"Tarnel"_s);
    EXPECT_EQ(f.errors.shown()[0].text,
        u"Die Einstellungsdatei %1 ist fehlerhaft: Gleichzeitige Anfragen: 12 liegt nicht zwischen 1 und 8. "
        "Es gelten die Standardeinstellungen."_s.arg(QDir::toNativeSeparators(f.folder.file(u"tarnel.ini"_s))));
    EXPECT_TRUE(form.userSettings().googleLanguage.isEmpty());
    EXPECT_EQ(form.userSettings().parallelRequests, 1);
    // The start went on as ever: the question words are written and shown.
    EXPECT_TRUE(f.folder.exists(u"fragen.txt"_s));
    EXPECT_EQ(form.Form1.caption(), u"Tarnel 0.2b"_s);
}

TEST(UserSettings, BadInputIsRefusedWithAGermanMessageAndNothingIsStored)
{
    FormFixture f;
    TForm1& form = f.start();
    UserSettings bad = marketAndPace();
    bad.bingMarket = u"de_DE"_s;

    form.Run([&form, &bad] { form.StoreUserSettings(bad); });

    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_EQ(f.errors.shown()[0].text,
        u"Ungültige Angabe für den Markt (Bing): \"de_DE\". Erlaubt sind "
        "Buchstaben, Ziffern und \"-\", höchstens 16 Zeichen."_s);
    EXPECT_TRUE(form.userSettings().googleLanguage.isEmpty());
    EXPECT_EQ(form.userSettings().parallelRequests, 1);
    EXPECT_FALSE(f.folder.exists(u"tarnel.ini"_s));
}

TEST(UserSettings, AnUnwritableFileIsReportedAndTheChoicesHoldForTheRun)
{
    FormFixture f;
    // A folder in place of the file, which not even root can write as a file.
    ASSERT_TRUE(QDir().mkpath(f.folder.file(u"tarnel.ini"_s)));
    TForm1& form = f.start();
    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_TRUE(f.errors.shown()[0].text.endsWith(u"kann nicht gelesen werden. Es gelten die "
                                                  "Standardeinstellungen."_s));

    form.Run([&form] { form.StoreUserSettings(marketAndPace()); });

    ASSERT_EQ(f.errors.shown().size(), 2u);
    EXPECT_EQ(f.errors.shown()[1].text,
        u"Die Einstellungen können nicht in %1 gespeichert werden. Sie gelten bis zum Ende des Programms."_s.arg(
            QDir::toNativeSeparators(f.folder.file(u"tarnel.ini"_s))));
    EXPECT_EQ(form.userSettings().bingMarket, u"de-AT"_s);
    EXPECT_EQ(form.userSettings().pauseMs, 500);
}

} // namespace
} // namespace tarnel::test
