#include "app/Unit1.h"

#include "app/FolderLayout.h"
#include "feeds/QuestionHarvest.h"
#include "lists/LineRules.h"
#include "lists/TextBoxList.h"

namespace tarnel {

void TForm1::HarvestQuestions()
{
    StringGrid1.setCell(0, 0, QStringLiteral("Nr."));
    StringGrid1.setCell(1, 0, QStringLiteral("Titel"));
    StringGrid1.setCell(2, 0, QStringLiteral("Beschreibung / Text"));
    StringGrid1.setCell(3, 0, QStringLiteral("Link"));
    StringGrid1.setColCount(4);
    // Drops the rows of an earlier harvest; the fixed rows fall to 0 with it.
    StringGrid1.setRowCount(1);

    const TextBoxList keywords = Lines(Memo1);
    const qsizetype count = keywords.Count();
    // Every keyword line is a step, also one the filter skips, so the count matches the
    // list; found is the number of questions (grid rows below the header) so far. A
    // cancel ends the list there and the harvest finishes with the rows it has.
    // A feed that cannot be downloaded is counted and the harvest goes on; one that
    // cannot be read ends it.
    FailureTally feeds;
    {
        const WorkProgressRun run(*progress_, static_cast<int>(count));
        for (qsizetype i = 0; i < count; ++i) {
            const QString keyword = keywords.Line(i);
            if (!progress_->step(static_cast<int>(i), keyword, StringGrid1.rowCount() - 1))
                break;
            if (IsSkippedQuestionKeyword(keyword))
                continue;
            rss_reader->Edit1.setText(QuestionFeedUrl(settings_, keyword));
            try {
                rss_reader->btnRefreshClick();
                feeds.succeeded();
            } catch (const FetchError& error) {
                if (error.failure().kind != FetchFailure::Kind::Cancelled) {
                    feeds.failed(error.failure());
                    progress_->failed(feeds.failures());
                }
            }
        }
    }

    grdColWidth(StringGrid1, 40);

    // The titles in grid order, header first, replace what the refreshes appended.
    QString titles;
    for (int row = 0; row < StringGrid1.rowCount(); ++row)
        titles += StringGrid1.cell(1, row) + CrLf;
    TextBoxList work = Lines(Memo2);
    work.Clear();
    Memo2.setScrollBars(TextBoxModel::ScrollBars::Both);
    work.SetText(titles);

    // Completion is claimed only when at least one feed came, or none was asked for.
    const bool noneLoaded = feeds.requests() > 0 && feeds.failures() == feeds.requests();
    Form1.setCaption(AppTitle + u' ' + settings_.questionSiteLabel
        + (noneLoaded ? QStringLiteral(": keine Feeds geladen") : QStringLiteral(" fertig gestellt ... ")));
    if (feeds.failures() > 0)
        showError(FeedFailureMessage(feeds.failures(), feeds.requests(), feeds.mostFrequentReason()));
}

void TForm1::HarvestCityQuestions()
{
    Lines(Memo1).LoadFromFile(AppDir + layout::CityFile);
    Button5Click();
}

void TForm1::grdColWidth(StringGridModel& grd, quint16 min)
{
    WidenGridColumns(grd, min, host_.textMeasurer);
}

} // namespace tarnel
