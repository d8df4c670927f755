#pragma once

#include "history/History.h"
#include "platform/Settings.h"
#include "suggest/SuggestionSource.h"

namespace tarnel {

// A run of the service for the history, with what shaped its requests: the service's
// id, the language and country (Google, YouTube) or the market (Bing) the requests
// carried (Amazon's marketplace is part of its address), and the requests at once. The
// window and tarnel-cli fill in the rest.
HistoryRun RunOfService(SuggestionService service, const UserSettings& user);

} // namespace tarnel
