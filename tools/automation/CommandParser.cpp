/*
 * Turns one line of an automation script into a Command value, or into a BadCommand whose reason
 * says what is wrong with it. ParseCommand trims the line, takes off the verb and passes the rest
 * to one parser per verb; close and quit, which take no arguments, are handled in place. Those
 * parsers either split the rest into single words with expectWords or keep it as free text, which
 * goes through UnescapeText. Names are then matched against the constant tables. No state is kept
 * between lines, so a check that needs the window or its data, such as whether a picked index
 * exists, is not made here.
 */
#include "CommandParser.h"

#include "Escapes.h"
#include "platform/ProxySetting.h"
#include "results/TableRow.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tarnel::automation {

namespace {

// Compares exactly, including case: "Button1" is found, "button1" is not. N is deduced from the
// table, so one template serves tables of different lengths.
template <typename Enum, size_t N>
std::optional<Enum> lookup(QStringView name, const std::array<std::pair<QStringView, Enum>, N>& table)
{
    for (const auto& [key, value] : table) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

// The size is written out by hand. An entry too many does not compile, but a size larger than the
// list would add pairs with an empty key and the first enumerator. Shared by set, undo and print;
// the latter two narrow it further themselves.
constexpr std::array<std::pair<QStringView, TextControl>, 6> textControls{{
    {u"Memo1", TextControl::Memo1},
    {u"Memo2", TextControl::Memo2},
    {u"Memo3", TextControl::Memo3},
    {u"Memo4", TextControl::Memo4},
    {u"Projekte", TextControl::Projekte},
    {u"Edit1", TextControl::Edit1},
}};

constexpr std::array<std::pair<QStringView, Source>, 5> sources{{
    {u"Google", Source::Google},
    {u"Bing", Source::Bing},
    {u"YouTube", Source::YouTube},
    {u"Amazon", Source::Amazon},
    {u"gutefrage", Source::gutefrage},
}};

// The keys repeat the enumerators letter for letter, including spellings such as "bertrag1" and
// "berTarnel1", and a script must write them the same way. A new Clickable cannot be reached from
// a script until it has a row here.
constexpr std::array<std::pair<QStringView, Clickable>, 29> clickables{{
    {u"Button1", Clickable::Button1},
    {u"Button2", Clickable::Button2},
    {u"Button3", Clickable::Button3},
    {u"Button4", Clickable::Button4},
    {u"Button5", Clickable::Button5},
    {u"Button6", Clickable::Button6},
    {u"btnRefresh", Clickable::btnRefresh},
    {u"Beenden1", Clickable::Beenden1},
    {u"bertrag1", Clickable::bertrag1},
    {u"Speichernunter1", Clickable::Speichernunter1},
    {u"CSV1", Clickable::CSV1},
    {u"XLS1", Clickable::XLS1},
    {u"GridXLSX1", Clickable::GridXLSX1},
    {u"XLSX1", Clickable::XLSX1},
    {u"berTarnel1", Clickable::berTarnel1},
    {u"Alphabet1", Clickable::Alphabet1},
    {u"Praepositionen1", Clickable::Praepositionen1},
    {u"Vergleiche1", Clickable::Vergleiche1},
    {u"OverviewPNG1", Clickable::OverviewPNG1},
    {u"OverviewSVG1", Clickable::OverviewSVG1},
    {u"OverviewCSV1", Clickable::OverviewCSV1},
    {u"OverviewXLSX1", Clickable::OverviewXLSX1},
    {u"ProjektLoeschen1", Clickable::ProjektLoeschen1},
    {u"TabelleCSV1", Clickable::TabelleCSV1},
    {u"TabelleCSVExcel1", Clickable::TabelleCSVExcel1},
    {u"TabelleXLSX1", Clickable::TabelleXLSX1},
    {u"Verlauf1", Clickable::Verlauf1},
    {u"VerlaufCSV1", Clickable::VerlaufCSV1},
    {u"VerlaufXLSX1", Clickable::VerlaufXLSX1},
}};

constexpr std::array<std::pair<QStringView, SettingName>, 11> settingNames{{
    {u"GoogleLanguage", SettingName::GoogleLanguage},
    {u"GoogleCountry", SettingName::GoogleCountry},
    {u"BingMarket", SettingName::BingMarket},
    {u"ParallelRequests", SettingName::ParallelRequests},
    {u"PauseMs", SettingName::PauseMs},
    {u"WaitWhenThrottled", SettingName::WaitWhenThrottled},
    {u"Depth", SettingName::Depth},
    {u"MaxRequestsPerRound", SettingName::MaxRequestsPerRound},
    {u"Proxy", SettingName::Proxy},
    {u"ProxyList", SettingName::ProxyList},
    {u"Https", SettingName::Https},
}};

// Unlike the other tables, the keys are not the enumerators' spelling: they are lower case, and
// ListView is printed as "lv".
constexpr std::array<std::pair<QStringView, Printable>, 17> printables { {
    { u"caption", Printable::Caption },
    { u"text", Printable::Text },
    { u"lines", Printable::Lines },
    { u"grid", Printable::Grid },
    { u"lv", Printable::ListView },
    { u"state", Printable::State },
    { u"errors", Printable::Errors },
    { u"progress", Printable::Progress },
    { u"status", Printable::Status },
    { u"about", Printable::About },
    { u"settings", Printable::Settings },
    { u"overview", Printable::Overview },
    { u"questions", Printable::Questions },
    { u"table", Printable::Table },
    { u"history", Printable::History },
    { u"new", Printable::New },
    { u"gone", Printable::Gone },
} };

// The reason has to stay pure ASCII, so words of the input go into it through quoted(). A name is
// inserted bare only after lookup has matched it to a table key, which is ASCII itself.
BadCommand bad(const QString& reason)
{
    return BadCommand{reason};
}

// A word of the input as it may appear in a reason: escaped, so the output stays ASCII.
QString quoted(QStringView word)
{
    return u'\'' + EscapeValue(word) + u'\'';
}

// Splits "WORD REST" at the first blank; REST is empty when there is no blank.
std::pair<QStringView, QStringView> firstWord(QStringView text)
{
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        return {text, QStringView()};
    // Drops exactly one blank, so further ones belong to the rest: "Memo1  a" with two blanks
    // gives "Memo1" and " a". That keeps leading blanks of a text given to set.
    return {text.left(blank), text.mid(blank + 1)};
}

// Commands whose arguments are all single words: exactly `count` of them.
std::optional<QString> expectWords(QStringView verb, QStringView rest, qsizetype count, QList<QStringView>& words)
{
    // Splitting an empty view would yield one empty word, and a missing argument would then be
    // reported as a blank too many. The words are views into the line and must not outlive it.
    words = rest.isEmpty() ? QList<QStringView>() : rest.split(u' ');
    // Two blanks in a row leave an empty word between them. Refusing it before the counts are
    // compared gives the more fitting reason, and lets callers use front() on a word without
    // testing for emptiness.
    if (words.contains(QStringView()))
        return verb.toString() + QStringLiteral(": arguments are separated by single blanks");
    if (words.size() < count)
        return verb.toString() + QStringLiteral(": missing argument");
    if (words.size() > count)
        return verb.toString() + QStringLiteral(": unexpected argument ") + quoted(words[count]);
    return std::nullopt;
}

Command parseSet(QStringView rest)
{
    const auto [name, text] = firstWord(rest);
    if (name.isEmpty())
        return bad(QStringLiteral("set: missing control"));
    const std::optional<TextControl> control = lookup(name, textControls);
    if (!control)
        return bad(QStringLiteral("set: unknown control ") + quoted(name));
    // Everything after the control's name is the text, inner blanks included. Only trailing blanks
    // are missing, since ParseCommand cuts them before the text is unescaped.
    const std::optional<QString> value = UnescapeText(text);
    if (!value)
        return bad(QStringLiteral("set: bad escape in text"));
    return SetCommand{*control, *value};
}

Command parseSetting(QStringView rest)
{
    const auto [name, text] = firstWord(rest);
    if (name.isEmpty())
        return bad(QStringLiteral("setting: missing name"));
    const std::optional<SettingName> setting = lookup(name, settingNames);
    if (!setting)
        return bad(QStringLiteral("setting: unknown name ") + quoted(name));
    const std::optional<QString> value = UnescapeText(text);
    if (!value)
        return bad(QStringLiteral("setting: bad escape in value"));
    // Numbers are whole and unsigned, as the dialog's boxes take them; their range is
    // checked when they are stored.
    const auto isNumber = [](const QString& v) {
        // Nine digits at most means 999999999 at most, which fits a 32-bit int. The comparison
        // with '0' to '9' admits ASCII digits only, where QChar::isDigit would also take those of
        // other scripts.
        return !v.isEmpty() && v.size() <= 9
               && std::all_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // A new numeric setting has to be added to this condition, or its value passes as free text,
    // as the language, country, market and proxy list do.
    const bool numeric = *setting == SettingName::ParallelRequests || *setting == SettingName::PauseMs
        || *setting == SettingName::Depth || *setting == SettingName::MaxRequestsPerRound;
    if (numeric && !isNumber(*value))
        return bad(QStringLiteral("setting ") + name.toString() + QStringLiteral(": bad number ") + quoted(*value));
    const bool flag = *setting == SettingName::WaitWhenThrottled || *setting == SettingName::Https;
    if (flag && *value != u"0" && *value != u"1")
        return bad(QStringLiteral("setting ") + name.toString() + QStringLiteral(": expected 0 or 1, not ")
            + quoted(*value));
    if (*setting == SettingName::Proxy && !ProxyModeNamed(*value))
        return bad(QStringLiteral("setting Proxy: expected none, system or list, not ") + quoted(*value));
    return SettingCommand{*setting, *value};
}

Command parsePick(QStringView rest)
{
    QList<QStringView> words;
    if (const auto error = expectWords(u"pick", rest, 2, words))
        return bad(*error);
    if (words[0] != u"Projekte")
        return bad(QStringLiteral("pick: only Projekte has items to pick, not ") + quoted(words[0]));
    bool ok = false;
    const qsizetype index = words[1].toLongLong(&ok);
    // toLongLong also accepts a sign, so the first character must be a digit: "-1" and "+1" are
    // refused, "0" is the smallest index. A number too large for the type clears ok.
    if (!ok || !words[1].front().isDigit())
        return bad(QStringLiteral("pick: bad index ") + quoted(words[1]));
    return PickCommand{index};
}

Command parseCheck(QStringView rest)
{
    QList<QStringView> words;
    if (const auto error = expectWords(u"check", rest, 1, words))
        return bad(*error);
    const std::optional<Source> source = lookup(words[0], sources);
    if (!source)
        return bad(QStringLiteral("check: unknown source ") + quoted(words[0]));
    return CheckCommand{*source};
}

Command parseClick(QStringView rest)
{
    QList<QStringView> words;
    if (const auto error = expectWords(u"click", rest, 1, words))
        return bad(*error);
    const std::optional<Clickable> target = lookup(words[0], clickables);
    if (!target)
        return bad(QStringLiteral("click: unknown button or menu item ") + quoted(words[0]));
    return ClickCommand{*target};
}

Command parseUndo(QStringView rest)
{
    QList<QStringView> words;
    if (const auto error = expectWords(u"undo", rest, 1, words))
        return bad(*error);
    const std::optional<TextControl> control = lookup(words[0], textControls);
    // The table also holds Projekte and Edit1, which are not among the lists that can be undone,
    // so they get the same reason as an unknown name.
    if (!control || *control == TextControl::Projekte || *control == TextControl::Edit1)
        return bad(QStringLiteral("undo: unknown list ") + quoted(words[0]));
    return UndoCommand{*control};
}

Command parseDialog(QStringView rest, const QStringList& encodings)
{
    const auto [answer, arguments] = firstWord(rest);
    if (answer == u"cancel") {
        // Trailing blanks are already gone, so any length beyond the word itself means that an
        // argument follows.
        if (rest.size() > answer.size())
            return bad(QStringLiteral("dialog cancel: unexpected argument"));
        return DialogCancelCommand{};
    }
    if (answer != u"save")
        return bad(QStringLiteral("dialog: expected save or cancel, not ") + quoted(answer));

    // The last word is the encoding when it names one; otherwise it ends the path.
    QStringView pathText = arguments;
    std::optional<QString> encoding;
    // With "UTF-8" among the encodings, "out a.csv UTF-8" splits at index 9 into the path "out
    // a.csv" and the encoding. If the list lacks that name, all three words are the path. A single
    // word has no blank and is therefore a path, even when it equals an encoding's name.
    if (const qsizetype blank = arguments.lastIndexOf(u' '); blank >= 0) {
        // A bad escape in the last word is not reported here; the word then stays part of the
        // path, whose own check follows.
        const std::optional<QString> last = UnescapeText(arguments.mid(blank + 1));
        if (last && encodings.contains(*last)) {
            encoding = *last;
            pathText = arguments.left(blank);
        }
    }
    const std::optional<QString> path = UnescapeText(pathText);
    if (!path)
        return bad(QStringLiteral("dialog save: bad escape in path"));
    // Also reached when a second blank directly precedes an encoding: the encoding is taken off
    // and nothing remains for the path.
    if (path->isEmpty())
        return bad(QStringLiteral("dialog save: missing file name"));
    return DialogSaveCommand{*path, encoding};
}

Command parseAnswer(QStringView rest)
{
    QList<QStringView> words;
    if (const auto error = expectWords(u"answer", rest, 1, words))
        return bad(*error);
    if (words[0] == u"yes")
        return AnswerCommand{Answer::Yes};
    if (words[0] == u"no")
        return AnswerCommand{Answer::No};
    if (words[0] == u"cancel")
        return AnswerCommand{Answer::Cancel};
    if (words[0] == u"original")
        return AnswerCommand { Answer::Original };
    if (words[0] == u"expanded")
        return AnswerCommand { Answer::Expanded };
    return bad(QStringLiteral("answer: expected yes, no, cancel, original or expanded, not ") + quoted(words[0]));
}

Command parsePrint(QStringView rest)
{
    const auto [name, arguments] = firstWord(rest);
    if (name.isEmpty())
        return bad(QStringLiteral("print: missing what to print"));
    const std::optional<Printable> what = lookup(name, printables);
    if (!what)
        return bad(QStringLiteral("print: unknown item ") + quoted(name));
    // These two compare runs and need both numbers, in order: "print new 3 5" sets runA to 3 and
    // runB to 5. They are handled first because the branch below refuses arguments for whatever is
    // not Text or Lines.
    if (*what == Printable::New || *what == Printable::Gone) {
        const QString verb = QStringLiteral("print ") + name.toString();
        QList<QStringView> words;
        if (const auto error = expectWords(verb, arguments, 2, words))
            return bad(*error);
        qint64 runs[2] = {};
        for (int i = 0; i < 2; ++i) {
            bool ok = false;
            runs[i] = words[i].toLongLong(&ok);
            if (!ok || runs[i] <= 0)
                return bad(verb + QStringLiteral(": bad run ") + quoted(words[i]));
        }
        // The members are filled by position, so a control must be given to reach the runs; Memo1
        // is just the member's default.
        return PrintCommand { *what, TextControl::Memo1, runs[0], runs[1] };
    }
    if (*what != Printable::Text && *what != Printable::Lines) {
        if (rest.size() > name.size())
            return bad(QStringLiteral("print ") + name.toString() + QStringLiteral(": unexpected argument"));
        return PrintCommand{*what};
    }
    const QString verb = QStringLiteral("print ") + name.toString();
    QList<QStringView> words;
    if (const auto error = expectWords(verb, arguments, 1, words))
        return bad(*error);
    const std::optional<TextControl> control = lookup(words[0], textControls);
    // Edit1 can be printed as text but not as lines, so "print text Edit1" passes and "print lines
    // Edit1" is refused like an unknown control.
    if (!control || (*what == Printable::Lines && *control == TextControl::Edit1))
        return bad(verb + QStringLiteral(": unknown control ") + quoted(words[0]));
    return PrintCommand{*what, *control};
}

Command parseProgress(QStringView rest)
{
    QList<QStringView> words;
    if (const auto error = expectWords(u"progress", rest, 2, words))
        return bad(*error);
    if (words[0] != u"cancel-after")
        return bad(QStringLiteral("progress: expected cancel-after, not ") + quoted(words[0]));
    if (words[1] == u"off")
        return ProgressCommand { std::nullopt };
    bool ok = false;
    const int steps = words[1].toInt(&ok);
    // The digit test refuses signed counts that toInt would accept, and toInt itself fails above
    // the range of int. Zero passes as a count and is distinct from "off", which carries no value.
    if (!ok || !words[1].front().isDigit())
        return bad(QStringLiteral("progress cancel-after: bad count ") + quoted(words[1]));
    return ProgressCommand { steps };
}

Command parseFilter(QStringView rest)
{
    // The rest is not split, so a filter may contain blanks. A bare "filter" is not treated as a
    // missing argument; its empty rest is unescaped like any other.
    const std::optional<QString> text = UnescapeText(rest);
    if (!text)
        return bad(QStringLiteral("filter: bad escape in text"));
    return FilterCommand { *text };
}

// "sort COLUMN asc|desc": the column is a header text, which may hold blanks
// ("Beste Position"), so the order is the last word.
Command parseSort(QStringView rest)
{
    // For "Beste Position asc" the last blank is at index 14: the 14 characters before it are the
    // column and "asc" is the order. A lone "asc" has no blank and counts as a missing argument.
    // Whether such a column exists is not checked here.
    const qsizetype blank = rest.lastIndexOf(u' ');
    if (rest.isEmpty() || blank < 0)
        return bad(QStringLiteral("sort: missing argument"));
    const QStringView order = rest.mid(blank + 1);
    if (order != u"asc" && order != u"desc")
        return bad(QStringLiteral("sort: expected asc or desc, not ") + quoted(order));
    const std::optional<QString> column = UnescapeText(rest.left(blank));
    if (!column)
        return bad(QStringLiteral("sort: bad escape in column"));
    return SortCommand { *column, order == u"asc" ? Qt::AscendingOrder : Qt::DescendingOrder };
}

// "table source all|google|bing|youtube|amazon"
Command parseTable(QStringView rest)
{
    QList<QStringView> words;
    if (const auto error = expectWords(u"table", rest, 2, words))
        return bad(*error);
    if (words[0] != u"source")
        return bad(QStringLiteral("table: expected source, not ") + quoted(words[0]));
    if (words[1] == u"all")
        return TableSourceCommand {};
    const std::optional<int> source = TableSourceIndex(words[1]);
    // The word must equal the lower-case form of the name at the index found, so "Google" is
    // refused even if TableSourceIndex accepts it. The test for a missing index comes first
    // because the second operand dereferences it.
    if (!source || words[1] != TableSourceNames()[*source].toLower())
        return bad(QStringLiteral("table source: expected all, google, bing, youtube or amazon, not ")
            + quoted(words[1]));
    return TableSourceCommand { source };
}

// "clock 2026-12-12T03:00:00Z" fixes the time of later runs; "clock system" frees it.
Command parseClock(QStringView rest)
{
    QList<QStringView> words;
    if (const auto error = expectWords(u"clock", rest, 1, words))
        return bad(*error);
    if (words[0] == u"system")
        return ClockCommand {};
    const QDateTime time = QDateTime::fromString(words[0].toString(), Qt::ISODate);
    // ISO text without a zone would be read as local time, and the same script would then mean
    // different instants on different machines. Requiring the Z rules that out, along with numeric
    // offsets. A blank in place of the T never gets this far, since it makes two words.
    if (!time.isValid() || !words[0].endsWith(u'Z'))
        return bad(QStringLiteral("clock: expected system or a UTC time like 2026-12-12T03:00:00Z, not ")
            + quoted(words[0]));
    return ClockCommand { time.toUTC() };
}

} // namespace

// Expects a single line; encodings matters only to "dialog save". The returned command owns its
// strings, so the line's buffer may be reused afterwards.
Command ParseCommand(QStringView line, const QStringList& encodings)
{
    // The carriage return of a CRLF line end goes first, because blanks in front of it would
    // otherwise not be at the end. The parsers rely on this trimming: a trailing blank would look
    // to them like an empty or extra argument.
    if (line.endsWith(u'\r'))
        line.chop(1);
    while (line.endsWith(u' '))
        line.chop(1);
    if (line.isEmpty() || line.startsWith(u'#'))
        return NoCommand{};

    // Leading blanks are not trimmed, so an indented command has an empty verb and ends as an
    // unknown command. Verbs are matched in lower case only.
    const auto [verb, rest] = firstWord(line);
    if (verb == u"set")
        return parseSet(rest);
    if (verb == u"pick")
        return parsePick(rest);
    if (verb == u"setting")
        return parseSetting(rest);
    if (verb == u"check")
        return parseCheck(rest);
    if (verb == u"click")
        return parseClick(rest);
    if (verb == u"undo")
        return parseUndo(rest);
    if (verb == u"dialog")
        return parseDialog(rest, encodings);
    if (verb == u"answer")
        return parseAnswer(rest);
    if (verb == u"print")
        return parsePrint(rest);
    if (verb == u"progress")
        return parseProgress(rest);
    if (verb == u"filter")
        return parseFilter(rest);
    if (verb == u"sort")
        return parseSort(rest);
    if (verb == u"table")
        return parseTable(rest);
    if (verb == u"clock")
        return parseClock(rest);
    if (verb == u"quit") {
        if (line.size() > verb.size())
            return bad(QStringLiteral("quit: unexpected argument"));
        return QuitCommand{};
    }
    if (verb == u"close") {
        if (line.size() > verb.size())
            return bad(QStringLiteral("close: unexpected argument"));
        return CloseCommand{};
    }
    return bad(QStringLiteral("unknown command ") + quoted(verb));
}

} // namespace tarnel::automation
