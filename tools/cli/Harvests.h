#pragma once

#include "CliOptions.h"
#include "Results.h"
#include "controls/TextBoxModel.h"
#include "controls/WorkProgress.h"
#include "platform/Settings.h"

#include <QByteArray>
#include <QString>

namespace tarnel::cli {

// The text of keyword lines given on standard input: UTF-8, a leading mark dropped.
// Throws AppError when the bytes are no UTF-8.
QString StandardInputText(const QByteArray& bytes);

// Fills the box with the keyword lines: the list file by the list-file rules, or for
// "-" the bytes of standard input. Throws AppError when they cannot be read.
void LoadKeywords(TextBoxModel& keywords, const QString& keywordFile, const QByteArray& standardInput);

// Multiplies the keyword lines by the expansion's words, with each word where the
// window puts it. The word files come from the program folder; a missing question-word,
// preposition or comparison file gives the words the program writes at its first start,
// a missing city file the shipped list of German cities, which the returned notice
// tells of (empty otherwise). Throws the list file's AppError for a file it cannot read.
QString ExpandKeywords(TextBoxModel& keywords, Expansion expansion, const QString& appDir);

// How a harvest went: what it found, and what the user is told about failed requests
// (empty when none failed).
struct HarvestOutcome {
    Results results;
    QString failures;
    int requests = 0; // the requests made, a feed that could not be read included
    int failed = 0; // of them, those that brought nothing
    // The program ended the suggestion harvest before its last keyword: its first
    // requests found no way to the host (no network). Always false for the questions.
    bool cutShort = false;

    // Whether no request came through and nothing was found, also when the run was
    // cancelled before the first answer: then the result tells nothing about the service.
    bool nothingCame(bool cancelled) const
    {
        return results.rows.empty() && failed == requests && (requests > 0 || cancelled);
    }
};

// The window's suggestion harvest of the keyword lines, with the user's choices.
HarvestOutcome HarvestSuggestionList(
    TextBoxModel& keywords, Source source, const Settings& settings, const UserSettings& user, WorkProgress& progress);

// The window's question harvest of the keyword lines. Its temporary feed file goes to
// scratchDir (with its trailing separator), never into the program folder. A feed that
// cannot be read ends it with what it found and the reason as its failure.
HarvestOutcome HarvestQuestionList(TextBoxModel& keywords, const Settings& settings, const ProxyChoice& proxies,
    const QString& scratchDir, WorkProgress& progress);

} // namespace tarnel::cli
