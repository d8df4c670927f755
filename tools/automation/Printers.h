#pragma once

// The blocks that the print commands write: every value escaped, every line ended by
// LF, so that a block can be compared line by line.

#include "app/Unit1.h"
#include "controls/HeadlessUi.h"
#include "controls/ListViewModel.h"
#include "controls/StringGridModel.h"
#include "lists/TextList.h"

#include <QString>

#include <vector>

namespace tarnel::automation {

QString PrintCaption(const QString& caption);
QString PrintText(const QString& text);
QString PrintStatus(const QString& status);
// The about box's text; empty before "Über Tarnel" was clicked.
QString PrintAbout(const QString& about);
// Read through the list's own Count and Line, as the program reads it.
QString PrintLines(const TextList& list);
QString PrintGrid(const StringGridModel& grid);
QString PrintListView(const ListViewModel& lv);
QString PrintState(const TForm1& form);
QString PrintErrors(const std::vector<RecordingErrorBox::Shown>& shown);
QString PrintProgress(const RecordingWorkProgress& progress);
// "questions N", then a line "question TEXT" per question asked.
QString PrintQuestions(const std::vector<Question>& asked);
// One line "setting NAME VALUE" per choice of "Einstellungen"; an empty VALUE is "keine Angabe".
QString PrintSettings(const UserSettings& settings);
// Per group in order a line "group NAME COUNT", then one line "member TEXT" per suggestion.
QString PrintOverview(const QuestionOverview& overview);
// "table ROWS SHOWN", then "header" and one "row" line per shown row in the shown
// order, each with its cells separated by TAB.
QString PrintTable(const ResultTable& table);
// "history N", then "run" and the cells "Verlauf …" shows for each run, joined by TAB.
QString PrintHistory(const std::vector<HistoryRun>& runs);
// "new N" or "gone N", then "suggestion TEXT" for each.
QString PrintComparison(QStringView keyword, const QStringList& texts);

} // namespace tarnel::automation
