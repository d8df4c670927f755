/*
 * Formats models and recorded events as lines of script output, each made of a keyword, a blank,
 * the value and LF. Free text passes through EscapeValue before fields are joined, so a tab or
 * line break inside a value cannot be taken for a separator. Listings mostly open with a count, so
 * a reader knows how many lines follow. The functions only read what they are given; any refresh
 * has to happen before the call.
 */
#include "Printers.h"

#include "Escapes.h"
#include "app/HistoryText.h"

namespace tarnel::automation {

namespace {

// The value is written as it comes, so callers escape it first. An empty value still leaves the
// blank after the keyword.
QString line(QStringView keyword, const QString& value)
{
    return keyword.toString() + u' ' + value + u'\n';
}

QString number(qsizetype n)
{
    return QString::number(n);
}

} // namespace

QString PrintCaption(const QString& caption)
{
    return line(u"caption", EscapeValue(caption));
}

QString PrintText(const QString& text)
{
    return line(u"text", EscapeValue(text));
}

QString PrintStatus(const QString& status)
{
    return line(u"status", EscapeValue(status));
}

QString PrintAbout(const QString& about)
{
    return line(u"about", EscapeValue(about));
}

QString PrintLines(const TextList& list)
{
    const qsizetype count = list.Count();
    QString out = line(u"lines", number(count));
    for (qsizetype i = 0; i < count; ++i)
        out += line(u"line", EscapeValue(list.Line(i)));
    return out;
}

QString PrintGrid(const StringGridModel& grid)
{
    // The order is rows, columns, fixed rows, fixed columns: 5 rows and 3 columns with one fixed
    // row and no fixed column print as "grid 5 3 1 0".
    QString out = line(u"grid", number(grid.rowCount()) + u' ' + number(grid.colCount()) + u' '
                                    + number(grid.fixedRows()) + u' ' + number(grid.fixedCols()));
    QStringList widths;
    for (int col = 0; col < grid.colCount(); ++col)
        widths += number(grid.colWidth(col));
    out += line(u"widths", widths.join(u' '));
    for (int row = 0; row < grid.rowCount(); ++row) {
        QStringList cells;
        // cell() takes the column before the row, although the output runs row by row. Empty cells
        // keep their place, so each row line has one field per column.
        for (int col = 0; col < grid.colCount(); ++col)
            cells += EscapeValue(grid.cell(col, row));
        out += line(u"row", cells.join(u'\t'));
    }
    return out;
}

QString PrintListView(const ListViewModel& lv)
{
    QString out = line(u"lv", number(static_cast<qsizetype>(lv.items().size())));
    for (const ListViewModel::Item& item : lv.items()) {
        QStringList fields{EscapeValue(item.caption)};
        // Always writes two sub-item fields, with an empty one where the item has fewer, so each
        // item line has three fields. Sub-items past the second are not printed.
        for (int sub = 0; sub < 2; ++sub)
            fields += EscapeValue(sub < item.subItems.size() ? item.subItems[sub] : QString());
        out += line(u"item", fields.join(u'\t'));
    }
    return out;
}

QString PrintState(const TForm1& form)
{
    // Google is what remains when none of the other four is checked, so it is printed even if no
    // source is checked at all.
    const QString source = form.Bing.checked() ? QStringLiteral("Bing")
                           : form.YouTube.checked() ? QStringLiteral("YouTube")
                           : form.Amazon.checked() ? QStringLiteral("Amazon")
                           : form.gutefrage.checked() ? QStringLiteral("gutefrage")
                                                      : QStringLiteral("Google");
    // Without an active page nothing follows the equals sign. Blanks inside a caption stay blanks,
    // so the line is best read by its field names, not by counting words.
    const auto pageCaption = [](const PageControlModel& pages) -> QString {
        return pages.activePage() ? EscapeValue(pages.activePage()->caption()) : QString();
    };
    // Any setting other than Both prints as none.
    const auto scroll = [](QStringView name, const TextBoxModel& box) -> QString {
        return name.toString() + u':'
               + (box.scrollBars() == TextBoxModel::ScrollBars::Both ? QStringLiteral("both") : QStringLiteral("none"));
    };
    const QStringList scrollBars{scroll(u"Memo1", form.Memo1), scroll(u"Memo2", form.Memo2),
                                 scroll(u"Memo3", form.Memo3), scroll(u"Memo4", form.Memo4)};
    return line(u"state", QStringLiteral("source=") + source
                              + QStringLiteral(" button5=") + (form.Button5.enabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                              + QStringLiteral(" page1=") + pageCaption(form.PageControl1)
                              + QStringLiteral(" page2=") + pageCaption(form.PageControl2)
                              + QStringLiteral(" scroll=") + scrollBars.join(u',')
                              + QStringLiteral(" cursor=") + (form.ScreenCursor.busy() ? QStringLiteral("busy") : QStringLiteral("default")));
}

QString PrintErrors(const std::vector<RecordingErrorBox::Shown>& shown)
{
    // Notices and errors are counted together and keep their order; the keyword of each line tells
    // them apart.
    QString out = line(u"errors", number(static_cast<qsizetype>(shown.size())));
    for (const RecordingErrorBox::Shown& box : shown)
        out += line(box.notice ? u"notice" : u"error", EscapeValue(box.title) + u'\t' + EscapeValue(box.text));
    return out;
}

QString PrintQuestions(const std::vector<Question>& asked)
{
    QString out = line(u"questions", number(static_cast<qsizetype>(asked.size())));
    for (const Question& question : asked) {
        out += line(u"question", EscapeValue(question.text));
        QStringList buttons;
        for (const Question::Button& button : question.buttons)
            buttons.append(EscapeValue(ShownCaption(button.caption)));
        out += line(u"buttons", buttons.join(u'\t'));
        // The default is stored as an answer, so its caption is looked up and shaped like those in
        // the buttons line, which lets a script match the two.
        out += line(u"default", EscapeValue(ShownCaption(question.captionOf(question.defaultAnswer))));
    }
    return out;
}

QString PrintProgress(const RecordingWorkProgress& progress)
{
    const std::vector<RecordingWorkProgress::Step>& steps = progress.steps();
    // Failures are shown only when there are any, so a run without them prints as ever.
    const auto failures = [](int failed) { return failed > 0 ? u'/' + number(failed) : QString(); };
    // Three steps out of a total of 5, then cancelled, print as "progress 3 5 cancelled=yes"; two
    // failures add " failed=2" at the end.
    QString out = line(u"progress",
        number(static_cast<qsizetype>(steps.size())) + u' ' + number(progress.total())
            + (progress.cancelled() ? QStringLiteral(" cancelled=yes") : QStringLiteral(" cancelled=no"))
            + (progress.failures() > 0 ? QStringLiteral(" failed=") + number(progress.failures()) : QString()));
    // The keyword comes last because it may contain blanks. Index 0 with 10 found and 2 failed
    // starts as "step 0 10/2"; without failures it is "step 0 10".
    for (const RecordingWorkProgress::Step& step : steps)
        out += line(u"step",
            number(step.index) + u' ' + number(step.found) + failures(step.failed) + u' ' + EscapeValue(step.keyword));
    return out;
}

QString PrintSettings(const UserSettings& settings)
{
    // These six are printed whatever their values, in this order.
    const std::pair<QStringView, QString> values[] = {
        {u"GoogleLanguage", settings.googleLanguage},
        {u"GoogleCountry", settings.googleCountry},
        {u"BingMarket", settings.bingMarket},
        {u"ParallelRequests", number(settings.parallelRequests)},
        {u"PauseMs", number(settings.pauseMs)},
        {u"WaitWhenThrottled", settings.waitWhenThrottled ? QStringLiteral("1") : QStringLiteral("0")},
    };
    QString out;
    for (const auto& [name, value] : values)
        out += line(u"setting", name.toString() + u' ' + EscapeValue(value));
    // The rounds show once they differ from the defaults, so that a script of the
    // default choices reads what it always read.
    const UserSettings defaults;
    // Either value differing prints both, so a changed Depth also shows an unchanged
    // MaxRequestsPerRound.
    if (settings.depth != defaults.depth || settings.maxRequestsPerRound != defaults.maxRequestsPerRound) {
        out += line(u"setting", QStringLiteral("Depth ") + number(settings.depth));
        out += line(u"setting", QStringLiteral("MaxRequestsPerRound ") + number(settings.maxRequestsPerRound));
    }
    // Likewise the proxy, once one is chosen or listed.
    if (settings.proxyMode != defaults.proxyMode || !settings.proxyList.isEmpty()) {
        // Mode and list are printed together too, so a list that is kept while the mode is the
        // default still shows.
        out += line(u"setting", QStringLiteral("Proxy ") + ProxyModeName(settings.proxyMode));
        // Joining with LF before escaping keeps the list on one line: two entries a and b print as
        // a\nb.
        out += line(u"setting", QStringLiteral("ProxyList ") + EscapeValue(settings.proxyList.join(u'\n')));
    }
    // And HTTPS, once chosen.
    if (settings.https)
        out += line(u"setting", QStringLiteral("Https 1"));
    return out;
}

QString PrintOverview(const QuestionOverview& overview)
{
    // There is no leading count here, so an overview without groups prints nothing at all. Each
    // group line gives its number of members instead.
    QString out;
    for (const OverviewGroup& group : overview.groups) {
        // The number stands last, since the word itself may contain blanks.
        out += line(u"group", EscapeValue(group.word) + u' ' + number(group.members.size()));
        for (const QString& member : group.members)
            out += line(u"member", EscapeValue(member));
    }
    return out;
}

QString PrintTable(const ResultTable& table)
{
    // Both counts are given, all rows first and then those shown, so a script can see what a
    // filter leaves.
    QString out = line(u"table", number(table.rowCount()) + u' ' + number(table.shownCount()));
    const QList<QStringList> cells = table.cells();
    for (qsizetype r = 0; r < cells.size(); ++r) {
        QStringList escaped;
        for (const QString& cell : cells[r])
            escaped += EscapeValue(cell);
        // The first entry of cells() holds the column titles, so there is one row line fewer than
        // there are entries.
        out += line(r == 0 ? u"header" : u"row", escaped.join(u'\t'));
    }
    return out;
}

QString PrintHistory(const std::vector<HistoryRun>& runs)
{
    QString out = line(u"history", number(static_cast<qsizetype>(runs.size())));
    for (const HistoryRun& run : runs) {
        QStringList escaped;
        // The cells come from the application's own history text, so the columns follow
        // HistoryRunCells and are not fixed here.
        for (const QString& cell : HistoryRunCells(run))
            escaped += EscapeValue(cell);
        out += line(u"run", escaped.join(u'\t'));
    }
    return out;
}

// The caller passes the keyword, so both directions of a comparison share one format. Without
// texts only the count line appears, such as "gone 0".
QString PrintComparison(QStringView keyword, const QStringList& texts)
{
    QString out = line(keyword, number(texts.size()));
    for (const QString& text : texts)
        out += line(u"suggestion", EscapeValue(text));
    return out;
}

} // namespace tarnel::automation
