#pragma once

#include "controls/UserInterface.h"

#include <QDateTime>
#include <QString>
#include <QtCore/qnamespace.h>

#include <optional>
#include <variant>

namespace tarnel::automation {

// The controls whose text a script sets and prints.
enum class TextControl { Memo1, Memo2, Memo3, Memo4, Projekte, Edit1 };
enum class Source { Google, Bing, YouTube, Amazon, gutefrage };
// Every button and menu item a script can click.
enum class Clickable {
    Button1, Button2, Button3, Button4, Button5, Button6, btnRefresh,
    Beenden1, bertrag1, Speichernunter1, CSV1, XLS1, GridXLSX1, XLSX1, berTarnel1,
    Alphabet1, Praepositionen1, Vergleiche1,
    OverviewPNG1, OverviewSVG1, OverviewCSV1, OverviewXLSX1, ProjektLoeschen1,
    TabelleCSV1, TabelleCSVExcel1, TabelleXLSX1, Verlauf1, VerlaufCSV1, VerlaufXLSX1
};
enum class Printable {
    Caption, Text, Lines, Grid, ListView, State, Errors, Progress, Status, About, Settings, Overview, Questions,
    Table, History, New, Gone
};
// The choices of "Einstellungen", in the order `print settings` lists them.
enum class SettingName {
    GoogleLanguage, GoogleCountry, BingMarket, ParallelRequests, PauseMs, WaitWhenThrottled, Depth, MaxRequestsPerRound,
    Proxy, ProxyList, Https
};

struct SetCommand {
    TextControl control;
    QString text;
};
struct PickCommand {
    qsizetype index;
};
struct CheckCommand {
    Source source;
};
struct ClickCommand {
    Clickable target;
};
// Ctrl+Z in one of the four lists.
struct UndoCommand {
    TextControl control;
};
struct DialogSaveCommand {
    QString path;
    std::optional<QString> encoding;
};
struct DialogCancelCommand {};
// Queues the answer to the next question box.
struct AnswerCommand {
    Answer answer;
};
// The window's close button: asks as the window does, and ends the run when it may.
struct CloseCommand {};
// Changes one choice of "Einstellungen" and stores them all, as the dialog's OK does.
struct SettingCommand {
    SettingName name;
    QString value;
};
struct PrintCommand {
    Printable what;
    TextControl control = TextControl::Memo1; // for Text and Lines only
    qint64 runA = 0; // for New and Gone: the runs compared
    qint64 runB = 0;
};
// Arms (or, without a count, disarms) the cancel of later harvests after that many keywords.
struct ProgressCommand {
    std::optional<int> cancelAfter;
};
// Types TEXT into the filter field of the page "Tabelle".
struct FilterCommand {
    QString text;
};
// Sorts the page "Tabelle" by the column with this header text, as header clicks do.
struct SortCommand {
    QString column;
    Qt::SortOrder order;
};
// Chooses "Quelle:" above the page "Tabelle": every source (none) or one, by its index
// in the sources' fixed order.
struct TableSourceCommand {
    std::optional<int> source;
};
// Fixes the time the window gives its harvest runs, or (without one) gives the system's back.
struct ClockCommand {
    std::optional<QDateTime> fixed;
};
struct QuitCommand {};
// A blank line or a comment.
struct NoCommand {};
// A line that is no command; the reason is pure ASCII.
struct BadCommand {
    QString reason;
};

using Command = std::variant<NoCommand, BadCommand, SetCommand, PickCommand, CheckCommand, ClickCommand,
    UndoCommand, SettingCommand, DialogSaveCommand, DialogCancelCommand, AnswerCommand, CloseCommand, PrintCommand,
    ProgressCommand, FilterCommand, SortCommand, TableSourceCommand, ClockCommand, QuitCommand>;

} // namespace tarnel::automation
