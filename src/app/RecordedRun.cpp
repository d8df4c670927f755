/*
 * Starts a history record from the service and the user's settings; project, times and counts are
 * left for the caller to set.
 */
#include "app/RecordedRun.h"

#include "suggest/HarvestPacing.h"

namespace tarnel {

HistoryRun RunOfService(SuggestionService service, const UserSettings& user)
{
    HistoryRun run;
    run.source = ServiceId(service);
    if (service == SuggestionService::Google || service == SuggestionService::YouTube) {
        run.hl = user.googleLanguage;
        run.gl = user.googleCountry;
    } else if (service == SuggestionService::Bing) {
        run.mkt = user.bingMarket;
    }
    // Derived as the harvest derives it, so both use the same number.
    run.parallel = HarvestPacing::From(user).connections;
    return run;
}

} // namespace tarnel
