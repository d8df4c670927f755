/*
 * Carries out one parsed command by making the calls on the main window that a user's action would
 * make, and returns the lines to print. run() chooses the operator() overload by the command's
 * type, and small helpers turn a control's name into the form's model. Actions that can start work
 * or need a refresh go through form_.Run, while plain edits reach the models directly. Answers for
 * dialogs and questions go to the scripted objects given to the constructor, not to the form.
 * Print commands read the models back and leave the wording to the printers, after a refresh where
 * a page makes its content only on being shown.
 */
#include "CommandRunner.h"

#include "Escapes.h"
#include "Printers.h"
#include "lists/ComboItemList.h"
#include "lists/TextBoxList.h"
#include "platform/UserSettingsFile.h"

namespace tarnel::automation {

// The reason goes in as it is, so a caller that quotes input escapes it first, as the sort command
// does. A raw line break in it would split the reply into two lines.
QString ErrorLine(const QString& reason)
{
    return QStringLiteral("error: ") + reason + u'\n';
}

// The generic lambda forwards to the private overloads, so a new kind of command needs an
// operator() of its own before this compiles.
CommandRunner::Reply CommandRunner::run(const Command& command)
{
    return std::visit([this](const auto& c) { return (*this)(c); }, command);
}

// Every control but Memo2, Memo3 and Memo4 ends at Memo1, Projekte and Edit1 included. Callers
// that can be given those two sort them out first, as text() does.
TextBoxModel& CommandRunner::memo(TextControl control)
{
    switch (control) {
    case TextControl::Memo2: return form_.Memo2;
    case TextControl::Memo3: return form_.Memo3;
    case TextControl::Memo4: return form_.Memo4;
    default: return form_.Memo1;
    }
}

QString CommandRunner::text(TextControl control)
{
    switch (control) {
    case TextControl::Projekte: return form_.Projekte.editText();
    case TextControl::Edit1: return form_.rss_reader->Edit1.text();
    default: return memo(control).text();
    }
}

CommandRunner::Reply CommandRunner::operator()(const BadCommand& command)
{
    return {ErrorLine(command.reason)};
}

// Only the memos get an undo step; Projekte and Edit1 are set directly.
CommandRunner::Reply CommandRunner::operator()(const SetCommand& command)
{
    switch (command.control) {
    case TextControl::Projekte: form_.Projekte.setEditText(command.text); break;
    case TextControl::Edit1: form_.rss_reader->Edit1.setText(command.text); break;
    default: {
        // Typing is one user action, which Ctrl+Z takes back as a whole.
        TextBoxModel& box = memo(command.control);
        box.beginUndoStep();
        box.setText(command.text);
        box.endUndoStep();
        break;
    }
    }
    return {};
}

CommandRunner::Reply CommandRunner::operator()(const PickCommand& command)
{
    // Indexes start at 0: with 3 items, 2 is the last one accepted and 3 gives the error line. An
    // empty list refuses every index. Only the upper bound is tested here, so the index has to
    // arrive non-negative.
    const qsizetype count = form_.Projekte.items().size();
    if (command.index >= count)
        return {ErrorLine(QStringLiteral("pick: index %1 out of range, Projekte has %2 items").arg(command.index).arg(count))};
    form_.Projekte.pick(command.index);
    return {};
}

CommandRunner::Reply CommandRunner::operator()(const CheckCommand& command)
{
    switch (command.source) {
    case Source::Google: form_.Check(form_.Google); break;
    case Source::Bing: form_.Check(form_.Bing); break;
    case Source::YouTube: form_.Check(form_.YouTube); break;
    case Source::Amazon: form_.Check(form_.Amazon); break;
    case Source::gutefrage: form_.Check(form_.gutefrage); break;
    }
    return {};
}

CommandRunner::Reply CommandRunner::operator()(const ClickCommand& command)
{
    // Pairs the control, whose enabled state decides whether the click counts, with the handler to
    // run. The control is held by reference, so it must be a model that lives in the form, not a
    // temporary.
    struct Target {
        const CaptionedModel& control;
        TForm1::Handler handler;
    };
    // One switch yields both halves, so that a control cannot be tested against one button and run
    // the handler of another. A new Clickable needs its case here; without one it would fall
    // through to the feed window's refresh.
    const auto target = [this](Clickable clickable) -> Target {
        switch (clickable) {
        case Clickable::Button1: return {form_.Button1, &TForm1::Button1Click};
        case Clickable::Button2: return {form_.Button2, &TForm1::Button2Click};
        case Clickable::Button3: return {form_.Button3, &TForm1::Button3Click};
        case Clickable::Button4: return {form_.Button4, &TForm1::Button4Click};
        case Clickable::Button5: return {form_.Button5, &TForm1::Button5Click};
        case Clickable::Button6: return {form_.Button6, &TForm1::Button6Click};
        case Clickable::Beenden1: return {form_.Beenden1, &TForm1::Beenden1Click};
        case Clickable::bertrag1: return {form_.bertrag1, &TForm1::bertrag1Click};
        case Clickable::Speichernunter1: return {form_.Speichernunter1, &TForm1::Speichernunter1Click};
        case Clickable::CSV1: return {form_.CSV1, &TForm1::CSV1Click};
        case Clickable::XLS1: return {form_.XLS1, &TForm1::XLS1Click};
        case Clickable::GridXLSX1: return {form_.GridXLSX1, &TForm1::GridXLSX1Click};
        case Clickable::XLSX1: return {form_.XLSX1, &TForm1::XLSX1Click};
        case Clickable::berTarnel1: return {form_.berTarnel1, &TForm1::berTarnel1Click};
        case Clickable::Alphabet1: return {form_.Alphabet1, &TForm1::Alphabet1Click};
        case Clickable::Praepositionen1: return {form_.Praepositionen1, &TForm1::Praepositionen1Click};
        case Clickable::Vergleiche1: return {form_.Vergleiche1, &TForm1::Vergleiche1Click};
        case Clickable::OverviewPNG1: return {form_.OverviewPNG1, &TForm1::OverviewPNG1Click};
        case Clickable::OverviewSVG1: return {form_.OverviewSVG1, &TForm1::OverviewSVG1Click};
        case Clickable::OverviewCSV1: return {form_.OverviewCSV1, &TForm1::OverviewCSV1Click};
        case Clickable::OverviewXLSX1: return {form_.OverviewXLSX1, &TForm1::OverviewXLSX1Click};
        case Clickable::TabelleCSV1:
            return { form_.TabelleCSV1, &TForm1::TabelleCSV1Click };
        case Clickable::TabelleCSVExcel1:
            return { form_.TabelleCSVExcel1, &TForm1::TabelleCSVExcel1Click };
        case Clickable::TabelleXLSX1:
            return { form_.TabelleXLSX1, &TForm1::TabelleXLSX1Click };
        case Clickable::Verlauf1:
            return { form_.Verlauf1, &TForm1::Verlauf1Click };
        case Clickable::VerlaufCSV1:
            return { form_.VerlaufCSV1, &TForm1::VerlaufCSV1Click };
        case Clickable::VerlaufXLSX1:
            return { form_.VerlaufXLSX1, &TForm1::VerlaufXLSX1Click };
        case Clickable::ProjektLoeschen1: return {form_.ProjektLoeschen1, &TForm1::ProjektLoeschen1Click};
        // This button belongs to the feed window and has no TForm1 handler. It leaves the switch
        // for the return below, where the null handler marks it.
        case Clickable::btnRefresh: break;
        }
        return {form_.rss_reader->btnRefresh, nullptr};
    }(command.target);

    // A disabled button takes no clicks on screen, so it takes none here either.
    if (!target.control.enabled())
        return {};
    // A null handler means the feed window's refresh. It is wrapped in a lambda so that it too
    // goes through Run, with the proxy check ahead of the request.
    if (target.handler)
        form_.Run(target.handler);
    else
        form_.Run([this] {
            // The feed window asks the site as a harvest does: not past a broken proxy entry.
            CheckProxyUsable(form_.userSettings());
            form_.rss_reader->btnRefreshClick();
        });
    return {};
}

CommandRunner::Reply CommandRunner::operator()(const UndoCommand& command)
{
    memo(command.control).undo();
    return {};
}

CommandRunner::Reply CommandRunner::operator()(const SettingCommand& command)
{
    // Works on a copy: one field is replaced and the whole set is stored again, so the other
    // settings keep their values.
    UserSettings settings = form_.userSettings();
    switch (command.name) {
    case SettingName::GoogleLanguage: settings.googleLanguage = command.value; break;
    case SettingName::GoogleCountry: settings.googleCountry = command.value; break;
    case SettingName::BingMarket: settings.bingMarket = command.value; break;
    // The number fields expect digits that were checked earlier, since toInt turns any other text
    // into 0.
    case SettingName::ParallelRequests: settings.parallelRequests = command.value.toInt(); break;
    case SettingName::PauseMs: settings.pauseMs = command.value.toInt(); break;
    // Only the exact text 1 switches this on; any other value switches it off. Https below works
    // the same way.
    case SettingName::WaitWhenThrottled: settings.waitWhenThrottled = command.value == u"1"; break;
    case SettingName::Depth: settings.depth = command.value.toInt(); break;
    case SettingName::MaxRequestsPerRound: settings.maxRequestsPerRound = command.value.toInt(); break;
    // A name that ProxyModeNamed does not know selects None.
    case SettingName::Proxy: settings.proxyMode = ProxyModeNamed(command.value).value_or(ProxyMode::None); break;
    case SettingName::ProxyList: settings.proxyList = ProxyListLines(command.value); break;
    case SettingName::Https: settings.https = command.value == u"1"; break;
    }
    form_.Run([this, &settings] { form_.StoreUserSettings(settings); });
    return {};
}

CommandRunner::Reply CommandRunner::operator()(const DialogSaveCommand& command)
{
    saveDialog_.answerOk(command.path, command.encoding);
    return {};
}

CommandRunner::Reply CommandRunner::operator()(const DialogCancelCommand&)
{
    saveDialog_.answerCancel();
    return {};
}

CommandRunner::Reply CommandRunner::operator()(const AnswerCommand& command)
{
    questions_.queue(command.answer);
    return {};
}

CommandRunner::Reply CommandRunner::operator()(const CloseCommand&)
{
    // Starts as false, so the driver quits only when CloseQuery has said yes. The value is read
    // straight after Run, which therefore has to call the lambda before it returns.
    bool mayClose = false;
    form_.Run([this, &mayClose] { mayClose = form_.CloseQuery(); });
    return {{}, mayClose};
}

CommandRunner::Reply CommandRunner::operator()(const PrintCommand& command)
{
    // Most kinds read a model as it stands. Those for pages and run lists first call the form's
    // own refresh, because their content is otherwise as old as the last showing.
    switch (command.what) {
    case Printable::Caption: return {PrintCaption(form_.Form1.caption())};
    case Printable::Text: return {PrintText(text(command.control))};
    case Printable::Lines:
        // Projekte is a combo box, so its items are listed instead of the lines of a memo.
        if (command.control == TextControl::Projekte)
            return {PrintLines(Items(form_.Projekte))};
        return {PrintLines(Lines(memo(command.control)))};
    case Printable::Grid: return {PrintGrid(form_.StringGrid1)};
    case Printable::ListView: return {PrintListView(form_.rss_reader->lv)};
    case Printable::State: return {PrintState(form_)};
    case Printable::Errors: return {PrintErrors(errors_.takeShown())};
    case Printable::Progress:
        return { PrintProgress(progress_) };
    case Printable::Status: return {PrintStatus(form_.StatusBar1.text())};
    case Printable::About: return {PrintAbout(form_.AboutText)};
    case Printable::Settings: return {PrintSettings(form_.userSettings())};
    case Printable::Questions: return {PrintQuestions(questions_.takeQuestions())};
    case Printable::Overview:
        // The page groups the list when it is shown; a script sees it as shown now.
        form_.Run(&TForm1::RefreshOverview);
        return {PrintOverview(form_.Overview1.overview())};
    case Printable::Table:
        // The page makes its rows when it is shown; a script sees them as shown now.
        form_.Run(&TForm1::RefreshTable);
        return { PrintTable(form_.Tabelle1.table()) };
    case Printable::History:
        // As "Verlauf …" lists them when it opens now.
        form_.Run(&TForm1::Verlauf1Click);
        return { PrintHistory(form_.Verlauf.runs) };
    case Printable::New:
    case Printable::Gone: {
        // As the dialog shows them when these two runs are chosen.
        form_.Run(&TForm1::Verlauf1Click);
        // The history has to be listed first, by the call above, because the comparison picks its
        // two runs from there.
        form_.Run([&] { form_.CompareRuns(command.runA, command.runB); });
        // The result counts only if the form now holds exactly the two runs asked for. If it still
        // holds another pair, fresh and gone belong to that pair, so an empty list is printed
        // instead, as "new 0" or "gone 0".
        const bool compared = form_.Verlauf.runA == command.runA && form_.Verlauf.runB == command.runB;
        const bool fresh = command.what == Printable::New;
        return { PrintComparison(fresh ? u"new" : u"gone",
            compared ? (fresh ? form_.Verlauf.fresh : form_.Verlauf.gone) : QStringList()) };
    }
    }
    // Every case above returns, so only a value without a case gets here.
    return {};
}

CommandRunner::Reply CommandRunner::operator()(const ProgressCommand& command)
{
    progress_.setCancelAfter(command.cancelAfter);
    return {};
}

CommandRunner::Reply CommandRunner::operator()(const FilterCommand& command)
{
    // Nothing is refreshed here; print table runs RefreshTable itself before it reads the rows.
    form_.Tabelle1.setFilter(command.text);
    return {};
}

// Without a source the entry "Alle" is chosen. A given source is used as an index into
// TableSourceNames() with no range check, so it must be a valid one.
CommandRunner::Reply CommandRunner::operator()(const TableSourceCommand& command)
{
    // As picking the item of "Quelle:"; the rows follow when the page is made anew.
    form_.TabelleQuelle1.setEditText(command.source ? TableSourceNames()[*command.source] : QStringLiteral("Alle"));
    return {};
}

CommandRunner::Reply CommandRunner::operator()(const ClockCommand& command)
{
    // The time is copied into the lambda, because the form keeps the clock after this command is
    // gone. A fixed clock gives the same time on every call; the other one reads the current UTC
    // time each time.
    if (command.fixed)
        form_.setClock([time = *command.fixed] { return time; });
    else
        form_.setClock([] { return QDateTime::currentDateTimeUtc(); });
    return {};
}

CommandRunner::Reply CommandRunner::operator()(const SortCommand& command)
{
    // The columns are those the page shows now.
    form_.Run(&TForm1::RefreshTable);
    // The name is looked up among the table's present columns, which is why the refresh comes
    // first. An unknown name is reported and leaves the sort order as it was.
    const std::optional<TableColumn> column = TableColumnNamed(command.column, form_.Tabelle1.table().columns());
    if (!column)
        return { ErrorLine(QStringLiteral("sort: unknown column '%1'").arg(EscapeValue(command.column))) };
    form_.Tabelle1.sortBy(*column, command.order);
    return {};
}

} // namespace tarnel::automation
