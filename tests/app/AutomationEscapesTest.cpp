/*
 * Holds the escaped form of a value to its rules from both sides. EscapeValue must give printable
 * ASCII with no blank at the end, and UnescapeText must turn that back into the same UTF-16 code
 * units. Fixed pairs pin the spelling, two tests feed UnescapeText alone with hand-written text,
 * valid and malformed, and a random run looks for values the table missed.
 */
#include "Escapes.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace tarnel::automation {
namespace {

struct EscapeCase {
    QString value;
    QString escaped;
};

TEST(AutomationEscapes, WritesEveryValueAsAsciiThatReadsBack)
{
    // Of several blanks at the end just the last becomes \s, which is enough to keep the text from
    // ending in a blank. The unpaired surrogate 0xd83d must come back as the same code unit.
    const EscapeCase cases[] = {
        {QString(), QString()},
        {QStringLiteral("kaffee tee"), QStringLiteral("kaffee tee")},
        {QStringLiteral("a\r\nb\tc"), QStringLiteral("a\\r\\nb\\tc")},
        {QStringLiteral("C:\\temp"), QStringLiteral("C:\\\\temp")},
        {QStringLiteral("wofür €"), QStringLiteral("wof\\u00fcr \\u20ac")},
        {QStringLiteral("ende  "), QStringLiteral("ende \\s")},
        {QStringLiteral(" "), QStringLiteral("\\s")},
        {QString(QChar(0x1f)) + QChar(0x7f) + u'~', QStringLiteral("\\u001f\\u007f~")},
        {QString(QChar(0xd83d)), QStringLiteral("\\ud83d")},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(EscapeValue(c.value), c.escaped) << c.escaped.toStdString();
        EXPECT_EQ(UnescapeText(c.escaped), c.value) << c.escaped.toStdString();
    }
}

TEST(AutomationEscapes, ReadsEscapesInEitherCaseAndBlanksAsThemselves)
{
    EXPECT_EQ(UnescapeText(u"\\u00FC\\u00fc a\\sb"), QStringLiteral("üü a b"));
    EXPECT_EQ(UnescapeText(u"ü"), QStringLiteral("ü"));
}

TEST(AutomationEscapes, RefusesWhatIsNoEscape)
{
    // The escape letter must be a small u with four hex digits after it; a backslash at the end
    // stands for nothing.
    for (const char16_t* bad : {u"\\", u"a\\", u"\\q", u"\\U00fc", u"\\u", u"\\u12", u"\\u12G4", u"\\x41"})
        EXPECT_FALSE(UnescapeText(bad).has_value()) << QString::fromUtf16(bad).toStdString();
}

TEST(AutomationEscapes, RandomCodeUnitsSurviveTheRoundTrip)
{
    // The fixed seed makes a failing round fail again in the next run.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 2000; ++round) {
        QString value;
        const int length = random.bounded(12);
        for (int i = 0; i < length; ++i) {
            // Mostly the interesting corners: controls, blank, backslash, ASCII, Latin-1.
            const int kind = random.bounded(4);
            // bounded() excludes its limit: kind 0 draws any code unit, unpaired surrogates
            // included, kind 2 one of the five characters without the closing zero, and the last
            // kind 32 to 126.
            value += QChar(static_cast<char16_t>(kind == 0   ? random.bounded(0x10000)
                                                 : kind == 1 ? random.bounded(0x100)
                                                 : kind == 2 ? u" \\\r\n\t"[random.bounded(5)]
                                                             : 32 + random.bounded(95)));
        }
        const QString escaped = EscapeValue(value);
        for (const QChar c : escaped)
            ASSERT_TRUE(c.unicode() >= 32 && c.unicode() <= 126) << escaped.toStdString();
        ASSERT_FALSE(escaped.endsWith(u' ')) << escaped.toStdString();
        ASSERT_EQ(UnescapeText(escaped), value) << escaped.toStdString();
    }
}

} // namespace
} // namespace tarnel::automation
