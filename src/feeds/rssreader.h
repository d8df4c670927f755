#pragma once

#include "controls/ListViewModel.h"
#include "controls/SimpleControls.h"
#include "controls/StringGridModel.h"
#include "controls/TextBoxModel.h"
#include "net/UrlDownload.h"
#include "platform/Settings.h"

#include <QString>

#include <functional>

namespace tarnel {

// Downloads url into fileName; true only when the file holds the fetched resource.
// Every failure gives false, and failure (when given) says why.
bool DownloadToFile(
    const QString& url, const QString& fileName, const Settings& settings, FetchFailure* failure = nullptr);
// The same with the feed window's downloader, which keeps its connection between feeds.
bool DownloadToFile(const QString& url, const QString& fileName, const Settings& settings, UrlDownloader& downloader,
    FetchFailure* failure = nullptr);

// What the user reads when failed of total feeds could not be downloaded, with the
// most frequent reason: "2 von 5 Feeds konnten nicht geladen werden (HTTP 403)."
QString FeedFailureMessage(int failed, int total, const QString& reason);
// The same for a harvest's feeds, or the word that the site could not be reached
// (TallyMessage). Empty when none failed.
QString FeedFailureMessage(const FailureTally& feeds);

// The feed window: never shown. The question harvest writes a feed URL into Edit1 and
// clicks btnRefresh; the refresh appends the feed's items to the main window's result
// grid and their titles to its work list.
class Trss_reader {
public:
    struct MainWindowTargets {
        StringGridModel& resultGrid;
        TextBoxModel& workList;
        CursorModel& cursor;
        const QString& appDir;
    };

    Trss_reader(MainWindowTargets targets, const Settings& settings);

    FormModel Form{QStringLiteral("rss_reader")};
    EditModel Edit1{QStringLiteral("Edit1")};
    ButtonModel btnRefresh{QStringLiteral("&Refresh")};
    ListViewModel lv{{{QStringLiteral("Title"), 150}, {QStringLiteral("URL"), 85}, {QStringLiteral("Description"), 150}}};

    // Downloads the feed named in Edit1 and reads it. A failed download adds nothing
    // and throws FetchError, which says why; a feed that cannot be read throws AppError
    // after the rows of the items before the fault were added.
    void btnRefreshClick();

    // The reading part of a refresh: parses the feed file and appends every item to
    // the list view, the result grid and the work list.
    void ReadFeedFile(const QString& fileName);

    // Called about every 50 ms while a download waits; false ends it as a failed one.
    void setKeepAlive(std::function<bool()> keepAlive);

    // The proxies of the next downloads, from now to the next call (a run).
    void setProxies(ProxyChoice choice) { downloader_.setProxies(std::move(choice)); }
    // "Proxy 10.0.0.5:3128 nicht erreichbar." for each proxy left out since setProxies.
    const QStringList& proxiesLeftOut() const { return downloader_.proxiesLeftOut(); }

private:
    MainWindowTargets main_;
    const Settings& settings_;
    UrlDownloader downloader_;
};

} // namespace tarnel
