#pragma once

#include "controls/StringGridModel.h"
#include "controls/UserInterface.h"
#include "controls/WorkProgress.h"
#include "feeds/rssreader.h"
#include "lists/TextList.h"
#include "net/FetchFailure.h"
#include "platform/Settings.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace tarnel {

// A keyword with a blank, "ü", "ß", "ä" or "ö" is not requested (upper-case umlauts are).
bool IsSkippedQuestionKeyword(QStringView keyword);

// The question site's feed of new questions on the keyword, which goes in as written.
QString QuestionFeedUrl(const Settings& settings, const QString& keyword);

// The columns of the result grid that a question harvest fills, after "Nr.".
inline constexpr int QuestionTitleColumn = 1;
inline constexpr int QuestionTextColumn = 2;
inline constexpr int QuestionLinkColumn = 3;

// Asks the question site's feed of every keyword line through the feed window, whose
// refreshes append the questions to `grid` (the grid the reader fills), after the
// grid is reset to its header row. Every keyword line is a step, also one the filter
// skips, so the count matches the list; found is the number of questions so far. A
// cancel ends the list there and the harvest finishes with the rows it has. A feed that
// cannot be downloaded is counted in feeds (and told to the progress) and the harvest
// goes on; one that cannot be read ends it with its AppError. When rowKeywords is
// given it holds, for every grid row below the header, the index of its keyword line,
// also after such an error. When the first feeds all find no way to the site
// (FailureTally::unreachableHost), the harvest stops there as after a cancel. The
// proxies the reader left out are noted in feeds. Returns the keyword lines the filter
// skipped, in list order.
QStringList HarvestQuestionFeeds(const TextList& keywords, Trss_reader& reader, const Settings& settings,
    StringGridModel& grid, WorkProgress& progress, FailureTally& feeds, std::vector<qsizetype>* rowKeywords = nullptr);

// What the user reads about the keywords a question harvest skipped:
// "2 Keywords übersprungen (Leerzeichen oder Umlaut): kaffee maschine, müsli"; past 20
// names "… und 97 weitere".
// Empty when none was skipped.
QString SkippedKeywordsMessage(const QStringList& skipped);

// Widens every column whose widest cell is wider than min to that width plus the grid
// line and 5 pixels; narrower columns keep their width. Indexes, counts, measured
// widths and min are unsigned 16-bit: widths are taken modulo 65536, and only the
// first (count modulo 65536) rows and columns are measured, all 65536 when that is 0.
// Each distinct text is measured once, and none that the measurer can tell is no wider
// than one measured in its column: the widths are those of measuring every cell.
void WidenGridColumns(StringGridModel& grid, quint16 min, const TextMeasurer& measurer);

} // namespace tarnel
