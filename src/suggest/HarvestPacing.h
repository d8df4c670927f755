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

// Throttled answers of one keyword that are waited for and asked again; the next one
// counts as a failed request.
inline constexpr int MaxThrottlePauses = 3;
// The longest wait after a throttled answer, whatever the answer asks for.
inline constexpr int MaxThrottleWaitSeconds = 300;

// The seconds a Retry-After header asks for: a count of seconds or an HTTP date
// ("Wed, 21 Oct 2026 07:28:00 GMT"), at most MaxThrottleWaitSeconds, a date in the
// past as 0. Nothing for a missing or unreadable value.
std::optional<int> RetryAfterSeconds(QByteArrayView value, const QDateTime& nowUtc);

// The wait after the pause-th throttled answer in a row (from 1) that names none:
// 30 s, doubled each time, at most MaxThrottleWaitSeconds.
int ThrottleWaitSeconds(int pause);

} // namespace tarnel
