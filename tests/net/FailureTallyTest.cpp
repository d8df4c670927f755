// The tally of a harvest's requests: when its first requests all found no way to the
// host, it says so, so that the harvest can stop instead of failing every keyword.

#include "net/FetchFailure.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;
using Kind = FetchFailure::Kind;

struct UnreachableCase {
    const char* name;
    // The outcome of each request in turn: a failure's kind, or none for a success.
    std::vector<std::optional<Kind>> outcomes;
    QString host; // what unreachableHost() says afterwards
};

class Unreachable : public testing::TestWithParam<UnreachableCase> { };

TEST_P(Unreachable, OnlyWhenTheFirstThreeAllFoundNoWay)
{
    const UnreachableCase& c = GetParam();
    FailureTally tally;
    int i = 0;
    for (const std::optional<Kind>& outcome : c.outcomes) {
        if (outcome)
            tally.failed({ *outcome, i == 0 ? u"erster.example"_s : u"weiterer.example"_s, 0 });
        else
            tally.succeeded();
        ++i;
    }
    EXPECT_EQ(tally.unreachableHost(), c.host);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, Unreachable,
    testing::Values(UnreachableCase { "threeRefused", { Kind::NoConnection, Kind::NoConnection, Kind::NoConnection },
                        u"erster.example"_s },
        UnreachableCase { "namesAndRefusals", { Kind::NameNotFound, Kind::NoConnection, Kind::NameNotFound },
            u"erster.example"_s },
        UnreachableCase { "onlyTwo", { Kind::NoConnection, Kind::NoConnection }, {} },
        UnreachableCase { "aTimeOutAmongThem", { Kind::NoConnection, Kind::TimeOut, Kind::NoConnection }, {} },
        UnreachableCase {
            "anAnswerFirst", { std::nullopt, Kind::NoConnection, Kind::NoConnection, Kind::NoConnection }, {} },
        UnreachableCase { "statusFirst", { Kind::HttpStatus, Kind::NoConnection, Kind::NoConnection }, {} },
        UnreachableCase { "laterFailuresDoNotCount",
            { Kind::NoConnection, std::nullopt, Kind::NoConnection, Kind::NoConnection, Kind::NoConnection }, {} }),
    [](const testing::TestParamInfo<UnreachableCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace tarnel::test
