#include "feeds/QuestionHarvest.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace tarnel {

namespace {

// How many times a 16-bit loop from 0 to count - 1 runs. An empty grid gives none:
// 65536 passes over cells that do not exist would measure nothing but take long.
int sixteenBitPasses(int count)
{
    if (count <= 0)
        return 0;
    const int remainder = count % 65536;
    return remainder == 0 ? 65536 : remainder;
}

} // namespace

bool IsSkippedQuestionKeyword(QStringView keyword)
{
    for (const QChar c : keyword)
        if (c == u' ' || c == u'ü' || c == u'ß' || c == u'ä' || c == u'ö')
            return true;
    return false;
}

QString QuestionFeedUrl(const Settings& settings, const QString& keyword)
{
    const HostAddress& host = settings.questionFeedHost;
    QString authority = host.host;
    if (host.port > 0)
        authority += u':' + QString::number(host.port);
    return settings.questionFeedScheme + QStringLiteral("://") + authority + QStringLiteral("/feed/neue/") + keyword;
}

QStringList HarvestQuestionFeeds(const TextList& keywords, Trss_reader& reader, const Settings& settings,
    StringGridModel& grid, WorkProgress& progress, FailureTally& feeds, std::vector<qsizetype>* rowKeywords)
{
    grid.setCell(0, 0, QStringLiteral("Nr."));
    grid.setCell(QuestionTitleColumn, 0, QStringLiteral("Titel"));
    grid.setCell(QuestionTextColumn, 0, QStringLiteral("Beschreibung / Text"));
    grid.setCell(QuestionLinkColumn, 0, QStringLiteral("Link"));
    grid.setColCount(4);
    // Drops the rows of an earlier harvest; the fixed rows fall to 0 with it.
    grid.setRowCount(1);
    if (rowKeywords)
        rowKeywords->clear();
    // The rows a refresh added belong to its keyword, also those before a broken item.
    const auto noteRows = [&](qsizetype keyword) {
        if (rowKeywords)
            rowKeywords->resize(static_cast<size_t>(grid.rowCount() - 1), keyword);
    };

    QStringList skipped;
    const qsizetype count = keywords.Count();
    const WorkProgressRun run(progress, static_cast<int>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const QString keyword = keywords.Line(i);
        if (!progress.step(static_cast<int>(i), keyword, grid.rowCount() - 1))
            break;
        if (IsSkippedQuestionKeyword(keyword)) {
            skipped.append(keyword);
            continue;
        }
        reader.Edit1.setText(QuestionFeedUrl(settings, keyword));
        try {
            reader.btnRefreshClick();
            feeds.succeeded();
        } catch (const FetchError& error) {
            if (error.failure().kind != FetchFailure::Kind::Cancelled) {
                feeds.failed(error.failure());
                progress.failed(feeds.failures());
            }
        } catch (...) {
            noteRows(i);
            throw;
        }
        noteRows(i);
        if (!feeds.unreachableHost().isEmpty())
            break;
    }
    for (const QString& proxy : reader.proxiesLeftOut())
        feeds.leftOut(proxy);
    return skipped;
}

QString SkippedKeywordsMessage(const QStringList& skipped)
{
    if (skipped.isEmpty())
        return {};
    const QString count = skipped.size() == 1 ? QStringLiteral("1 Keyword")
                                              : QString::number(skipped.size()) + QStringLiteral(" Keywords");
    // A box of hundreds of names is read by nobody: the first ones and how many more.
    constexpr qsizetype named = 20;
    const QString names = skipped.first(std::min(named, skipped.size())).join(QStringLiteral(", "));
    const QString more = skipped.size() > named
        ? QStringLiteral(" und %1 weitere").arg(skipped.size() - named)
        : QString();
    return count + QStringLiteral(" übersprungen (Leerzeichen oder Umlaut): ") + names + more;
}

void WidenGridColumns(StringGridModel& grid, quint16 min, const TextMeasurer& measurer)
{
    const int columns = sixteenBitPasses(grid.colCount());
    const int rows = sixteenBitPasses(grid.rowCount());
    // A text in many cells (a question found for several keywords) is measured once.
    QHash<QString, int> widths;
    const auto widthOf = [&widths, &measurer](const QString& text) {
        const auto known = widths.constFind(text);
        return known != widths.cend() ? *known : *widths.insert(text, measurer.textWidth(text));
    };
    for (int col = 0; col < columns; ++col) {
        quint16 widest = 0;
        // The widest text measured so far whose width needs no wrapping: a text no wider
        // than it cannot widen the column, so the measurer's cheap comparison skips it.
        const QString* reference = nullptr;
        int referenceWidth = -1;
        for (int row = 0; row < rows; ++row) {
            const QString& text = grid.cell(col, row);
            if (reference != nullptr && measurer.isNoWiderThan(text, *reference))
                continue;
            const int width = widthOf(text);
            const auto wrapped = static_cast<quint16>(width);
            if (wrapped > widest)
                widest = wrapped;
            if (width > referenceWidth && width <= std::numeric_limits<quint16>::max()) {
                reference = &text;
                referenceWidth = width;
            }
        }
        if (widest > min)
            grid.setColWidth(col, int{widest} + grid.gridLineWidth() + 5);
    }
}

} // namespace tarnel
