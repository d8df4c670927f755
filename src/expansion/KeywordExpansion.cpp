#include "expansion/KeywordExpansion.h"

#include "lists/KillDuplicates.h"
#include "lists/TextBoxList.h"

namespace tarnel {

void MultiplyKeywords(TextBoxModel& keywords, const TextList& words, TextBoxModel& scratch)
{
    TextBoxList keywordList(keywords);
    TextBoxList phrases(scratch);
    const qsizetype keywordCount = keywordList.Count();
    for (qsizetype i = 0; i < keywordCount; ++i) {
        const QString keyword = keywordList.Line(i);
        const qsizetype wordCount = words.Count();
        for (qsizetype j = 0; j < wordCount; ++j)
            phrases.Add(words.LineView(j) + u' ' + keyword);
    }
    // The whole text moves as it is, so a phrase stays one line whatever it holds.
    keywords.setText(scratch.text());
    phrases.Clear();

    keywordList.BeginUpdate();
    KillDuplicates(keywordList);
    keywordList.EndUpdate();
}

} // namespace tarnel
