/*
 * Fetches one feed into a temporary file in the application folder, parses it and appends its
 * items to the list view, the result grid and the work list. The URL must be in Edit1 before
 * btnRefreshClick runs. A refresh empties the list view first, while grid rows and work-list
 * titles accumulate from one refresh to the next. A failed download leaves as FetchError before
 * any parsing starts.
 */
#include "feeds/rssreader.h"

#include "lists/TextBoxList.h"
#include "xml/XmlDocument.h"

#include <QFile>
#include <QFileInfo>

namespace tarnel {

namespace {

// The folder layout's temporary feed file; it exists only while a refresh runs.
const QString temporaryFeedFile = QStringLiteral("temp.adpheadlines.xml");

DownloadOptions feedDownloadOptions(const Settings& settings)
{
    DownloadOptions options;
    options.extraCaFile = settings.extraCaFile;
    // Zero or a negative override keeps the defaults of DownloadOptions. A positive one sets both
    // limits: 5000 gives connecting and the whole download 5000 ms each.
    if (settings.timeoutOverrideMs > 0) {
        options.connectTimeoutMs = settings.timeoutOverrideMs;
        options.totalTimeoutMs = settings.timeoutOverrideMs;
    }
    return options;
}

} // namespace

bool DownloadToFile(const QString& url, const QString& fileName, const Settings& settings, FetchFailure* failure)
{
    return DownloadUrlToFile(url, fileName, feedDownloadOptions(settings), failure);
}

bool DownloadToFile(const QString& url, const QString& fileName, const Settings& settings, UrlDownloader& downloader,
    FetchFailure* failure)
{
    return downloader.download(url, fileName, feedDownloadOptions(settings), failure);
}

namespace {

const FailureWording& feedWording()
{
    static const FailureWording feeds {QStringLiteral("Der Feed konnte nicht geladen werden"),
        QStringLiteral("1 von %1 Feeds konnte nicht geladen werden"),
        QStringLiteral("%1 von %2 Feeds konnten nicht geladen werden")};
    return feeds;
}

} // namespace

QString FeedFailureMessage(int failed, int total, const QString& reason)
{
    return FailureSummary(failed, total, reason, feedWording());
}

QString FeedFailureMessage(const FailureTally& feeds)
{
    return TallyMessage(feeds, feedWording());
}

Trss_reader::Trss_reader(MainWindowTargets targets, const Settings& settings) : main_(targets), settings_(settings) {}

void Trss_reader::setKeepAlive(std::function<bool()> keepAlive)
{
    downloader_.setKeepAlive(std::move(keepAlive));
}

void Trss_reader::btnRefreshClick()
{
    lv.clear();
    const QString url = Edit1.text();
    const QString feedFile = main_.appDir + temporaryFeedFile;
    main_.cursor.setBusy(true);

    // Runs on every way out, also when reading the feed throws.
    struct CleanUp {
        // A reference, so feedFile has to be declared before cleanUp: locals are destroyed in
        // reverse order, and the path is still alive when the destructor removes the file.
        const QString& file;
        CursorModel& cursor;
        ~CleanUp()
        {
            QFile::remove(file);
            cursor.setBusy(false);
        }
    } cleanUp{feedFile, main_.cursor};

    FetchFailure failure;
    bool failed = false;
    if (!DownloadToFile(url, feedFile, settings_, downloader_, &failure)) {
        main_.cursor.setBusy(false);
        failed = true;
    } else if (!QFileInfo::exists(feedFile)) {
        main_.cursor.setBusy(false);
        // The download reported success but there is no file to parse, so the reason is set here.
        failure = FetchFailure { FetchFailure::Kind::LocalFile, {}, 0 };
        failed = true;
    }
    if (failed)
        throw FetchError(FeedFailureMessage(1, 1, FailureReasonText(failure)), failure);
    lv.clear();
    ReadFeedFile(feedFile);
}

void Trss_reader::ReadFeedFile(const QString& fileName)
{
    const XmlDocument document = XmlDocument::Load(fileName);
    // The items are children of the document element's first child, the channel.
    const XmlNode channel = document.documentElement().firstChild();
    StringGridModel& grid = main_.resultGrid;
    TextBoxList titles = Lines(main_.workList);
    // Every sibling after the first item is read as an item, whatever its name.
    for (XmlNode item = channel.childNamed("item"); !item.isNull(); item = item.nextSibling()) {
        QString title = item.childText("title");
        QString link = item.childText("link");
        QString description = item.childText("description");
        // The list view's columns are Title, URL, Description, so the link comes before the
        // description; the grid has them the other way round.
        lv.addItem({title, {link, description}});
        // Cells first, then the count: the row appears with all four cells filled.
        const int row = grid.rowCount();
        // The row count includes the header, so with only the header present the first item gets
        // row 1 and number 1. A later feed counts on: after 12 items its first is 13.
        grid.setCell(0, row, QString::number(row));
        grid.setCell(1, row, title);
        grid.setCell(2, row, description);
        grid.setCell(3, row, link);
        grid.setRowCount(row + 1);
        titles.Add(title);
    }
}

} // namespace tarnel
