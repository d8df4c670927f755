/*
 * Builds search phrases by crossing keywords with a list of words. The words come from
 * AlphabetWords, which is filled once and then shared, or from WordFileWords, which reads the file
 * anew on each call. MultiplyKeywords collects the phrases in the scratch box, moves them over the
 * keywords and then removes duplicates.
 */
#include "expansion/KeywordExpansion.h"

#include "lists/KillDuplicates.h"
#include "lists/TextBoxList.h"
#include "platform/FileSystem.h"

namespace tarnel {

const QStringList& AlphabetWords()
{
    static const QStringList letters = [] {
        QStringList words;
        for (char16_t c = u'a'; c <= u'z'; ++c)
            words.append(QString(QChar(c)));
        words << QStringLiteral("ä") << QStringLiteral("ö") << QStringLiteral("ü");
        for (char16_t c = u'0'; c <= u'9'; ++c)
            words.append(QString(QChar(c)));
        return words;
    }();
    return letters;
}

QStringList WordFileWords(const QString& file, const QStringList* builtIn)
{
    // A file that exists wins over the built-in words, whatever it holds.
    if (builtIn && !IsExistingFile(file))
        return *builtIn;
    TextBoxModel box;
    TextBoxList words(box);
    words.LoadFromFile(file);
    return LinesOf(words);
}

void MultiplyKeywords(TextBoxModel& keywords, const TextList& words, TextBoxModel& scratch, WordPlace place)
{
    TextBoxList keywordList(keywords);
    // Nothing empties the scratch box first, so it must come in empty or its old lines end up
    // among the phrases.
    TextBoxList phrases(scratch);
    const qsizetype keywordCount = keywordList.Count();
    for (qsizetype i = 0; i < keywordCount; ++i) {
        const QString keyword = keywordList.Line(i);
        const qsizetype wordCount = words.Count();
        // Keywords "kaffee", "tee" with words "wie", "was" give "wie kaffee", "was kaffee", "wie
        // tee", "was tee"; without words the keywords end up empty.
        for (qsizetype j = 0; j < wordCount; ++j) {
            if (place == WordPlace::BeforeKeyword)
                phrases.Add(words.LineView(j) + u' ' + keyword);
            else
                phrases.Add(keyword + u' ' + words.LineView(j));
        }
    }
    // The whole text moves as it is, so a phrase stays one line whatever it holds.
    keywords.setText(scratch.text());
    phrases.Clear();

    keywordList.BeginUpdate();
    KillDuplicates(keywordList);
    keywordList.EndUpdate();
}

} // namespace tarnel
