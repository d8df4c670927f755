#include "overview/FullCaseFold.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

TEST(FullCaseFolded, FoldsAsUnicodesFullCaseFolding)
{
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"", ""},
        {"Wie KAFFEE", "wie kaffee"},
        {"weiß WEISS Weiss", "weiss weiss weiss"},
        {"STRAẞE", "strasse"},
        {"\xef\xac\x81nden \xef\xac\x83", "finden ffi"},           // ligatures fi, ffi
        {"\xef\xac\x85 \xef\xac\x86", "st st"},                    // long s + t, s + t
        {"\xc4\xb0stanbul", "i\xcc\x87stanbul"},                   // capital I with dot
        {"\xc5\x89", "\xca\xbcn"},                                 // n preceded by apostrophe
        {"\xe1\xbe\x88", "\xe1\xbc\x80\xce\xb9"},                  // Greek alpha with prosgegrammeni
        {"\xce\x90", "\xce\xb9\xcc\x88\xcc\x81"},                  // iota with dialytika and tonos
        {"\xd6\x87", "\xd5\xa5\xd6\x82"},                          // Armenian ligature ech yiwn
        {"ÄÖÜ ẞ ß", "äöü ss ss"},
        {"\xf0\x9d\x90\x80 \xf0\x90\x90\x80", "\xf0\x9d\x90\x80 \xf0\x90\x90\xa8"}, // outside the BMP: simple
        {"\xf0\x9f\x98\x80 ß", "\xf0\x9f\x98\x80 ss"},              // a pair beside a folding
    };
    for (const auto& c : cases)
        EXPECT_EQ(FullCaseFolded(QString::fromUtf8(c.text)), QString::fromUtf8(c.folded)) << c.text;
}

// Matching folds decomposed text: the quick way for Latin-1 text must give what the
// full way (decompose, fold, compose) gives, for every Latin-1 character.
TEST(MatchingForm, LatinOneTakesTheQuickWayToTheSameForm)
{
    const auto fullWay = [](const QString& text) {
        return FullCaseFolded(text.normalized(QString::NormalizationForm_D)).normalized(QString::NormalizationForm_C);
    };
    for (char16_t c = 1; c <= 0xFF; ++c) {
        const QString text = QStringLiteral("Ab") + QChar(c) + QStringLiteral("Z");
        EXPECT_EQ(MatchingForm(text), fullWay(text)) << int(c);
    }
    EXPECT_EQ(MatchingForm(QString::fromUtf8("F\x55\xcc\x88R")), QString::fromUtf8("f\xc3\xbcr"));
}

} // namespace
} // namespace tarnel::test
