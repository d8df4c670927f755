#include "suggest/HarvestPacing.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace tarnel::test {
namespace {

constexpr qint64 T0 = 1'000'000; // the clock's milliseconds at the start of a case

TEST(ThrottlePace, NothingIsPacedBeforeTheFirstThrottledAnswer)
{
    ThrottlePace pace;
    pace.answered(T0, T0 - 5, -1);
    EXPECT_EQ(pace.rate(), 0);
    EXPECT_EQ(pace.nextStart(T0), 0);
    EXPECT_EQ(pace.nextStart(std::nullopt), 0);
}

TEST(ThrottlePace, TheFirstRefusalHoldsEveryRequestAndPacesTwoASecond)
{
    ThrottlePace pace;
    // Four requests ran at once and were refused within the millisecond they started,
    // the last one asking for a longer wait.
    pace.throttled(T0, T0, -1, 1000);
    pace.throttled(T0, T0, 0, 1000);
    pace.throttled(T0, T0, 0, 3000);
    pace.throttled(T0 + 5, T0, 1, 1000);
    EXPECT_EQ(pace.holdUntil(), T0 + 3000);
    // One refusal of the burst lowers the rate, not each of them.
    EXPECT_DOUBLE_EQ(pace.rate(), 2.0);
    EXPECT_EQ(pace.nextStart(T0 + 3000), T0 + 3500);
    EXPECT_EQ(pace.nextStart(T0), T0 + 3000);
}

TEST(ThrottlePace, SlowStartThenJustBelowTheRefusedRate)
{
    ThrottlePace pace;
    pace.throttled(T0, T0, -1, 0);
    // Answers at the pace raise it by half each: 2, 3, 4.5, 6.75 requests a second.
    qint64 now = T0;
    for (const double expected : { 3.0, 4.5, 6.75 }) {
        const qint64 gap = qint64(1000.0 / pace.rate() + 0.5);
        now += gap;
        pace.answered(now + 1, now, gap);
        EXPECT_NEAR(pace.rate(), expected, 0.01);
    }
    // Refused at 6.75: back to the 4.5 that was answered.
    now += 148;
    pace.throttled(now + 1, now, 148, 1000);
    EXPECT_NEAR(pace.rate(), 4.5, 0.01);
    // Answers close half the way to 90 % of the refused rate and stay below it.
    for (int i = 0; i < 12; ++i) {
        now += 200;
        pace.answered(now + 1, now, 200);
    }
    EXPECT_GT(pace.rate(), 6.0);
    EXPECT_LT(pace.rate(), 0.9 * 6.76 * 1.01);
    // A later refusal lowers the rate it was sent at by 15 %.
    now += 165;
    pace.throttled(now + 1, now, 165, 1000);
    EXPECT_NEAR(pace.rate(), 0.85 * 1000.0 / 165, 0.01);
}

TEST(ThrottlePace, AnswersSlowerThanThePaceDoNotRaiseItInTheSlowStart)
{
    ThrottlePace pace;
    pace.throttled(T0, T0, -1, 0);
    // The service needs two seconds an answer: the rate actually sent is 0.5 a second.
    for (int i = 1; i <= 5; ++i)
        pace.answered(T0 + i * 2000 + 1, T0 + i * 2000, 2000);
    EXPECT_DOUBLE_EQ(pace.rate(), 2.0);
}

TEST(ThrottlePace, ARefusedRateIsTriedAgainAfterAWhile)
{
    ThrottlePace pace;
    pace.throttled(T0, T0, -1, 0);
    pace.answered(T0 + 501, T0 + 500, 500);
    pace.throttled(T0 + 834, T0 + 833, 333, 0); // refused at 3 a second
    qint64 now = T0 + 833;
    const auto answerFor = [&](qint64 ms) {
        for (const qint64 end = now + ms; now < end;) {
            const qint64 gap = qint64(1000.0 / pace.rate() + 0.5);
            now += gap;
            pace.answered(now + 1, now, gap);
        }
    };
    answerFor(10'000);
    EXPECT_LT(pace.rate(), 3.0);
    // The refused rate rises by 0.1 % a second: after two minutes more the pace is past it.
    answerFor(120'000);
    EXPECT_GT(pace.rate(), 3.0);
}

TEST(ThrottlePace, RefusalsInARowSlowDownToOneRequestInFiveSeconds)
{
    ThrottlePace pace;
    qint64 now = T0;
    pace.throttled(now, now, -1, 1000);
    for (int i = 0; i < 40; ++i) {
        const qint64 start = pace.nextStart(now);
        pace.throttled(start + 1, start, start - now, 1000);
        now = start;
    }
    EXPECT_DOUBLE_EQ(pace.rate(), 0.2);
    EXPECT_EQ(pace.nextStart(now), now + 5000);
}

// A service that refuses every request that comes less than gapMs after the last one
// it answered (nginx's limit_req without burst), with a little jitter on the way.
struct StrictLimiter {
    qint64 gapMs;
    std::optional<qint64> lastAnswered;
    bool accepts(qint64 arrival)
    {
        if (lastAnswered && arrival - *lastAnswered < gapMs)
            return false;
        lastAnswered = arrival;
        return true;
    }
};

TEST(ThrottlePace, KeepsCloseToAStrictLimitersRate)
{
    // One request at a time, answered at once; each refusal asks for a second's wait.
    const struct {
        qint64 limiterGapMs;
        int keywords;
        double atLeast; // of the limiter's rate
    } cases[] = { { 200, 100, 0.8 }, { 200, 400, 0.85 }, { 50, 1000, 0.8 }, { 1000, 60, 0.8 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limiterGapMs);
        std::mt19937 random(3);
        StrictLimiter limiter { c.limiterGapMs, std::nullopt };
        ThrottlePace pace;
        qint64 now = T0;
        std::optional<qint64> lastStart;
        int answered = 0;
        int refusals = 0;
        while (answered < c.keywords) {
            ASSERT_LT(refusals, 50);
            now = std::max(now, pace.nextStart(lastStart));
            const qint64 gap = lastStart ? now - *lastStart : -1;
            lastStart = now;
            const qint64 arrival = now + std::uniform_int_distribution<qint64>(0, 3)(random);
            if (limiter.accepts(arrival)) {
                ++answered;
                pace.answered(now + 1, now, gap);
            } else {
                ++refusals;
                pace.throttled(now + 1, now, gap, 1000);
            }
            now += 1;
        }
        const double rate = 1000.0 * c.keywords / double(now - T0);
        EXPECT_GE(rate * double(c.limiterGapMs) / 1000.0, c.atLeast);
    }
}

} // namespace
} // namespace tarnel::test
