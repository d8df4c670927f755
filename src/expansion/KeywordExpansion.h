#pragma once

#include "controls/TextBoxModel.h"
#include "lists/TextList.h"

#include <QStringList>

namespace tarnel {

// Where a word goes in its phrase: "wie kaffee" (question words, cities) or "kaffee für"
// (alphabet, prepositions, comparisons).
enum class WordPlace { BeforeKeyword, AfterKeyword };

// The words of the alphabet expansion: the letters a to z, ä, ö, ü and the digits 0 to 9.
const QStringList& AlphabetWords();

// The words of a word file as it holds them now, read as the window's work list reads
// them. When the file is missing: `builtIn` where the program has built-in words for
// it, else the list file's open error (an AppError), as for the user's city file.
QStringList WordFileWords(const QString& file, const QStringList* builtIn);

// Replaces the keywords by every phrase word + " " + keyword (or keyword + " " + word),
// keyword-major (all words for the first keyword, then for the second, ...), each
// distinct phrase once at the place of its first occurrence. Words and keywords are
// taken exactly as they stand. The phrases are built in the scratch box, which is empty
// again afterwards.
void MultiplyKeywords(TextBoxModel& keywords, const TextList& words, TextBoxModel& scratch,
                      WordPlace place = WordPlace::BeforeKeyword);

} // namespace tarnel
