#include "suggest/HarvestPacing.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <thread>

namespace tarnel {

HarvestPacing HarvestPacing::From(const UserSettings& settings)
{
    return { std::clamp(settings.parallelRequests, 1, 8), std::max(0, settings.pauseMs), settings.waitWhenThrottled };
}

qint64 SteadyPacingClock::nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyPacingClock::sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::optional<int> RetryAfterSeconds(QByteArrayView value, const QDateTime& nowUtc)
{
    const QByteArray text = value.trimmed().toByteArray();
    if (text.isEmpty())
        return std::nullopt;
    bool isNumber = false;
    const qlonglong seconds = text.toLongLong(&isNumber);
    if (isNumber)
        return seconds < 0 ? std::nullopt
                           : std::optional<int>(int(std::min<qlonglong>(seconds, MaxThrottleWaitSeconds)));
    QDateTime date
        = QLocale::c().toDateTime(QString::fromLatin1(text), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!date.isValid())
        return std::nullopt;
    date.setTimeZone(QTimeZone::utc());
    const qint64 wait = nowUtc.secsTo(date);
    return int(std::clamp<qint64>(wait, 0, MaxThrottleWaitSeconds));
}

namespace {

// After the first throttled answer of a harvest: two requests a second, then half as
// many again with every answer until the service refuses one.
constexpr double FirstRate = 2.0;
constexpr double SlowStartGrowth = 1.5;
// A throttled answer lowers the rate it was sent at to this part of it.
constexpr double Cut = 0.85;
// Answers raise the rate by half the way to this part of the rate last refused, so
// that the requests keep a little below what the service allows.
constexpr double Margin = 0.9;
constexpr double Approach = 0.5;
// The refused rate rises by this part a second (of at least one request a second):
// a service that allows more again is tried about every 20 s at five a second.
constexpr double CeilingRisePerSecond = 0.001;
// However often the service refuses, one request in five seconds is still asked.
constexpr double MinRate = 0.2;

} // namespace

qint64 ThrottlePace::nextStart(std::optional<qint64> lastStart) const
{
    qint64 at = holdUntil_;
    if (rate_ > 0 && lastStart)
        at = std::max(at, *lastStart + qint64(1000.0 / rate_ + 0.5));
    return at;
}

double ThrottlePace::ceiling(qint64 now) const
{
    return refused_ + std::max(refused_, 1.0) * CeilingRisePerSecond * double(now - refusedAt_) / 1000.0;
}

void ThrottlePace::answered(qint64 now, qint64 startedAt, qint64 gapMs)
{
    if (rate_ <= 0 || startedAt <= lastCut_)
        return;
    if (refused_ <= 0) {
        // Only a rate that was really reached is raised: answers slower than the pace
        // say nothing of what the service allows.
        const double sent = gapMs > 0 ? 1000.0 / double(gapMs) : rate_;
        rate_ = std::min(rate_ * SlowStartGrowth, std::max(rate_, sent * SlowStartGrowth));
        return;
    }
    const double target = Margin * ceiling(now);
    if (rate_ < target)
        rate_ += (target - rate_) * Approach;
}

void ThrottlePace::throttled(qint64 now, qint64 startedAt, qint64 gapMs, qint64 waitMs)
{
    holdUntil_ = std::max(holdUntil_, now + waitMs);
    // Requests started before the last cut were refused for the rate before it; on
    // loopback a whole burst starts and is refused within the millisecond of the cut.
    if (rate_ > 0 && startedAt <= lastCut_)
        return;
    lastCut_ = now;
    if (rate_ <= 0) {
        // Unpaced requests tell nothing of the service's rate.
        rate_ = FirstRate;
        return;
    }
    const double sent = gapMs > 0 ? std::min(rate_, 1000.0 / double(gapMs)) : rate_;
    // In the slow start the rate before the last raise was still answered.
    const double lowered = refused_ <= 0 ? sent / SlowStartGrowth : sent * Cut;
    refused_ = sent;
    refusedAt_ = now;
    rate_ = std::max(MinRate, lowered);
}

int ThrottleWaitSeconds(int pause)
{
    int seconds = 30;
    for (int i = 1; i < pause && seconds < MaxThrottleWaitSeconds; ++i)
        seconds *= 2;
    return std::min(seconds, MaxThrottleWaitSeconds);
}

} // namespace tarnel
