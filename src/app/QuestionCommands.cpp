#include "app/Unit1.h"

#include "app/FolderLayout.h"
#include "feeds/QuestionHarvest.h"
#include "lists/LineRules.h"
#include "lists/TextBoxList.h"
#include "platform/UserSettingsFile.h"

namespace tarnel {

void TForm1::HarvestQuestions()
{
    // Nothing goes out while a proxy entry of tarnel.ini is broken.
    CheckProxyUsable(userSettings_);
    // Blank lines alone are no keywords: no feed is asked for them.
    TextBoxModel noLines;
    const TextBoxList keywords = Lines(HoldsNoText(Memo1.text()) ? noLines : Memo1);
    FailureTally feeds;
    ApplyProxyChoice();
    const QStringList skipped = HarvestQuestionFeeds(keywords, *rss_reader, settings_, StringGrid1, *progress_, feeds);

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
    // One box tells of the feeds that failed and of the keywords never asked for; the
    // skipped keywords alone are news, not a failure.
    QStringList told;
    const QString failed = FeedFailureMessage(feeds);
    if (!failed.isEmpty())
        told.append(failed);
    if (!skipped.isEmpty())
        told.append(SkippedKeywordsMessage(skipped));
    if (!failed.isEmpty())
        showError(told.join(u' '));
    else if (!told.isEmpty())
        showNotice(told.join(u' '));
}

void TForm1::HarvestCityQuestions()
{
    // Before the cities take the keywords' place: this harvest would send nothing.
    CheckProxyUsable(userSettings_);
    // The cities take the keywords' place for the harvest; the project keeps its own.
    const QString before = Memo1.text();
    Lines(Memo1).LoadFromFile(AppDir + layout::CityFile);
    KeywordsExpanded(before, Button6.caption());
    Button5Click();
}

void TForm1::grdColWidth(StringGridModel& grd, quint16 min)
{
    WidenGridColumns(grd, min, host_.textMeasurer);
}

} // namespace tarnel
