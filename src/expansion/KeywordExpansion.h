#pragma once

#include "lists/TextList.h"
#include "platform/controls/TextBoxModel.h"

#include <QStringList>

namespace tarnel {

// Where a word goes in its phrase: "wie kaffee" (question words, cities) or "kaffee für"
// (alphabet, prepositions, comparisons).
enum class WordPlace { BeforeKeyword, AfterKeyword };

// The words of the alphabet expansion: the letters a to z, ä, ö, ü and the digits 0 to 9.
const QStringList& AlphabetWords();

// Replaces the keywords by every phrase word + " " + keyword (or keyword + " " + word),
// keyword-major (all words for the first keyword, then for the second, ...), each
// distinct phrase once at the place of its first occurrence. Words and keywords are
// taken exactly as they stand. The phrases are built in the scratch box, which is empty
// again afterwards.
void MultiplyKeywords(TextBoxModel& keywords, const TextList& words, TextBoxModel& scratch,
                      WordPlace place = WordPlace::BeforeKeyword);

} // namespace tarnel
