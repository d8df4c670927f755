/*
 * Feeds header lines one at a time through the static function that libcurl would call, then
 * compares status and headers with the expected ones. The callback given to the constructor copies
 * the head it gets, so the test checks both what was reported and what the transfer keeps.
 */
#include "net/http/Transfer.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using Headers = QList<std::pair<QByteArray, QByteArray>>;

// An empty entry in lines is the blank line that ends a head. The name becomes part of the test's
// name, so it must be unique in its suite and hold no blanks.
struct HeadCase {
    const char* name;
    QList<QByteArray> lines; // as libcurl hands them over, without their CR LF
    int status;
    Headers headers;
};

class HeadLines : public testing::TestWithParam<HeadCase> { };

// The head that the answer's checks and the cookie store see, built line by line.
TEST_P(HeadLines, GiveTheHeadOfTheAnswer)
{
    int heads = 0;
    http::AnswerHead seen;
    http::Transfer transfer(1024, [&](const http::AnswerHead& head) {
        ++heads;
        seen = head;
    });
    for (QByteArray line : GetParam().lines) {
        line += "\r\n";
        // Any result but the number of bytes given makes libcurl abort the transfer, so dropped
        // lines must count as taken too.
        ASSERT_EQ(http::Transfer::OnHeaderLine(line.data(), 1, size_t(line.size()), &transfer), size_t(line.size()));
    }

    ASSERT_TRUE(transfer.headComplete());
    // Neither a 100 Continue head nor the blank line after trailers may lead to another call.
    EXPECT_EQ(heads, 1);
    EXPECT_EQ(transfer.head().status, GetParam().status);
    EXPECT_EQ(transfer.head().headers, GetParam().headers);
    EXPECT_EQ(seen.headers, GetParam().headers);
}

INSTANTIATE_TEST_SUITE_P(Folding, HeadLines,
    testing::Values(
        HeadCase { "FoldsJoinWithOneBlank", { "HTTP/1.1 200 OK", "Set-Cookie: a=1;", " Path=/;", "\t Max-Age=5 ", "" },
            200, { { "Set-Cookie", "a=1; Path=/; Max-Age=5" } } },
        HeadCase { "OnlyBlankFoldsLeaveTheValueEmpty", { "HTTP/1.1 200 OK", "Location:", " ", "\t  ", "" }, 200,
            { { "Location", "" } } },
        HeadCase { "AFoldRightAfterTheStatusLineContinuesNothing", { "HTTP/1.1 200 OK", " Location: /x", "X: y", "" },
            200, { { "X", "y" } } },
        HeadCase { "AFoldOfALineThatIsNoHeaderIsDroppedWithIt",
            { "HTTP/1.1 200 OK", "X: y", "no colon", " Location: /x", "" }, 200, { { "X", "y" } } }),
    [](const testing::TestParamInfo<HeadCase>& param) { return param.param.name; });

// After 100 Continue a new head begins, so "X: a" is gone and "Y: b" stays. After a final head
// even a status line such as 302 starts nothing.
INSTANTIATE_TEST_SUITE_P(Trailers, HeadLines,
    testing::Values(HeadCase { "ChangeNothing",
                        { "HTTP/1.1 200 OK", "Transfer-Encoding: chunked", "", "Location: /x", " /y",
                            "HTTP/1.1 302 Found", "Connection: close", "Set-Cookie: a=1", "" },
                        200, { { "Transfer-Encoding", "chunked" } } },
        HeadCase { "OfAnErrorAnswerChangeNothingEither",
            { "HTTP/1.1 404 Not Found", "", "HTTP/1.1 200 OK", "X: y", "" }, 404, {} },
        HeadCase { "AreNotTheHeadAfterAContinue",
            { "HTTP/1.1 100 Continue", "X: a", "", "HTTP/1.1 200 OK", "Y: b", "", "Z: c", "" }, 200,
            { { "Y", "b" } } }),
    [](const testing::TestParamInfo<HeadCase>& param) { return param.param.name; });

} // namespace
} // namespace tarnel::test
