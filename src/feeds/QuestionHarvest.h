#pragma once

#include "platform/Settings.h"
#include "platform/UserInterface.h"
#include "platform/controls/StringGridModel.h"

#include <QString>
#include <QStringView>

namespace tarnel {

// A keyword with a blank, "ü", "ß", "ä" or "ö" is not requested (upper-case umlauts are).
bool IsSkippedQuestionKeyword(QStringView keyword);

// The question site's feed of new questions on the keyword, which goes in as written.
QString QuestionFeedUrl(const Settings& settings, const QString& keyword);

// Widens every column whose widest cell is wider than min to that width plus the grid
// line and 5 pixels; narrower columns keep their width. Indexes, counts, measured
// widths and min are unsigned 16-bit: widths are taken modulo 65536, and only the
// first (count modulo 65536) rows and columns are measured, all 65536 when that is 0.
void WidenGridColumns(StringGridModel& grid, quint16 min, const TextMeasurer& measurer);

} // namespace tarnel
