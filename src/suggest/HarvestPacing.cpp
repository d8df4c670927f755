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

int ThrottleWaitSeconds(int pause)
{
    int seconds = 30;
    for (int i = 1; i < pause && seconds < MaxThrottleWaitSeconds; ++i)
        seconds *= 2;
    return std::min(seconds, MaxThrottleWaitSeconds);
}

} // namespace tarnel
