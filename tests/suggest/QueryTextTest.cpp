/*
 * Checks FormEncodedQuery against a table of keywords and the form text expected for each.
 */
#include "suggest/QueryText.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

struct QueryCase {
    const char16_t* keyword;
    const char16_t* query;
};

class FormEncodedQueryTest : public testing::TestWithParam<QueryCase> {};

TEST_P(FormEncodedQueryTest, EncodesTheKeywordAsUtf8FormText)
{
    EXPECT_EQ(FormEncodedQuery(QString::fromUtf16(GetParam().keyword)), QString::fromUtf16(GetParam().query));
}

// A space becomes '+', so a real plus must become %2B to stay distinct. Other characters are
// escaped by UTF-8 byte: "ü" gives two escapes, and the emoji, a surrogate pair in UTF-16, gives
// four.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormEncodedQueryTest,
    testing::Values(QueryCase{u"kaffee maschine", u"kaffee+maschine"}, QueryCase{u"  rand ", u"++rand+"},
                    QueryCase{u"", u""}, QueryCase{u"AZaz09-._~", u"AZaz09-._~"},
                    QueryCase{u"küche", u"k%C3%BCche"}, QueryCase{u"a&b", u"a%26b"},
                    QueryCase{u"c# + 100%?", u"c%23+%2B+100%25%3F"}, QueryCase{u"a/b\\c=d", u"a%2Fb%5Cc%3Dd"},
                    QueryCase{u"tab\there", u"tab%09here"}, QueryCase{u"Straße €", u"Stra%C3%9Fe+%E2%82%AC"},
                    QueryCase{u"\U0001F600", u"%F0%9F%98%80"}, QueryCase{u"\"<x>\"", u"%22%3Cx%3E%22"}));

} // namespace
} // namespace tarnel::test
