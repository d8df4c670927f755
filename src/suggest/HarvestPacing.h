#pragma once

#include "platform/Settings.h"

#include <QByteArrayView>
#include <QDateTime>

#include <optional>

namespace tarnel {

// How a harvest spreads its requests over time and connections. The defaults ask one
// keyword after the other on one connection, without pauses.
struct HarvestPacing {
    int connections = 1; // requests running at once
    int pauseMs = 0; // between the starts of two requests
    bool waitWhenThrottled = false; // on 429 or 503: wait, then ask again

    static HarvestPacing From(const UserSettings& settings);
    // Nothing to pace: the plain one-at-a-time harvest does the work.
    bool isSequential() const { return connections <= 1 && pauseMs <= 0 && !waitWhenThrottled; }
};

// Times a harvest waits for; tests replace it so that a pause of minutes takes none.
class PacingClock {
public:
    virtual ~PacingClock() = default;
    // Milliseconds on a clock that never goes back.
    virtual qint64 nowMs() = 0;
    // Waits that long; only called while no request is running.
    virtual void sleepMs(int ms) = 0;
    // The wall-clock time, for a Retry-After given as a date.
    virtual QDateTime nowUtc() { return QDateTime::currentDateTimeUtc(); }
};

class SteadyPacingClock final : public PacingClock {
public:
    qint64 nowMs() override;
    void sleepMs(int ms) override;
};

// How long a keyword may be refused (429, 503) before it counts as a failed request:
// from its first throttled answer, the harvest keeps asking it again for this long.
// "Einstellungen" names it beside "Bei Drosselung warten".
inline constexpr int ThrottleGiveUpSeconds = 120;
// The longest wait after a throttled answer, whatever the answer asks for.
inline constexpr int MaxThrottleWaitSeconds = 300;

// The pace of a harvest once the service has throttled it, one for all its connections
// (they share the service's limit): a throttled answer lowers the rate and holds every
// next request back until its Retry-After; answers that come raise the rate again, fast
// while it is far below the rate that was refused, then slowly past it, so that a
// service that allows more is found out without asking it too fast for long.
class ThrottlePace {
public:
    // No request before this (the clock's milliseconds): the latest Retry-After.
    qint64 holdUntil() const { return holdUntil_; }
    // Requests a second the harvest may start; 0 while nothing was throttled.
    double rate() const { return rate_; }
    // The earliest start of the next request, the previous one started at lastStart.
    qint64 nextStart(std::optional<qint64> lastStart) const;

    // The answer of a request that started gapMs after the one before it came
    // (gapMs < 0: it was the first).
    void answered(qint64 now, qint64 startedAt, qint64 gapMs);
    // A request (as for answered) was throttled; the service asks for waitMs.
    void throttled(qint64 now, qint64 startedAt, qint64 gapMs, qint64 waitMs);

private:
    // The rate the service refused, raised by the time since.
    double ceiling(qint64 now) const;

    double rate_ = 0; // requests a second; 0: not paced yet
    double refused_ = 0; // the rate of the last throttled request; 0: none since pacing began
    qint64 refusedAt_ = 0; // when that was
    qint64 lastCut_ = 0; // when the rate was lowered last: requests started until then had the old rate
    qint64 holdUntil_ = 0; // Retry-After
};

// The seconds a Retry-After header asks for: a count of seconds or an HTTP date
// ("Wed, 21 Oct 2026 07:28:00 GMT"), at most MaxThrottleWaitSeconds, a date in the
// past as 0. Nothing for a missing or unreadable value.
std::optional<int> RetryAfterSeconds(QByteArrayView value, const QDateTime& nowUtc);

// The wait after the pause-th throttled answer in a row (from 1) that names none:
// 30 s, doubled each time, at most MaxThrottleWaitSeconds.
int ThrottleWaitSeconds(int pause);

} // namespace tarnel
