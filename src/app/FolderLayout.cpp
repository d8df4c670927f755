/*
 * Supplies the file names that belong to a project and the built-in word lists the program falls
 * back on. ProjectFiles only composes names from the header's prefixes, without touching the disk;
 * ProjectDeletion::Plan then tests which exist and compares them between projects. The lists are
 * function-local statics, built on the first call and returned by reference from then on.
 */
#include "app/FolderLayout.h"

#include <QFile>

#include <initializer_list>
#include <stdexcept>

namespace tarnel::layout {

namespace {

QStringList fromUtf16(std::initializer_list<const char16_t*> words)
{
    QStringList w;
    for (const char16_t* word : words)
        w.append(QString::fromUtf16(word));
    return w;
}

} // namespace

QStringList ProjectFiles(const QString& name)
{
    // A project "abc" gives abc.keys and vorschlaege_google_abc.txt here. A new kind of project
    // file has to be added to this function, or deleting the project leaves it behind.
    QStringList files { name + KeywordFileSuffix, GoogleSuggestionPrefix + name + QStringLiteral(".txt"),
        BingSuggestionPrefix + name + QStringLiteral(".txt"), YouTubeSuggestionPrefix + name + QStringLiteral(".txt"),
        AmazonSuggestionPrefix + name + QStringLiteral(".txt") };
    // The suggestion list's workbooks, one per source; earlier versions wrote one
    // without the source.
    for (const QString& prefix :
        { GoogleSuggestionPrefix, BingSuggestionPrefix, YouTubeSuggestionPrefix, AmazonSuggestionPrefix })
        files.append(prefix + name + QStringLiteral(".xlsx"));
    // Without a source this name can coincide with another project's: "google_abc" gets
    // vorschlaege_google_abc.xlsx here, which is also the Google workbook of "abc".
    // ProjectDeletion::Plan therefore keeps a file that another listed project claims too.
    files.append(SuggestionWorkbookPrefix + name + QStringLiteral(".xlsx"));
    // The result grid's exports.
    for (const char* extension : {".csv", ".html", ".xlsx"})
        files.append(name + QLatin1StringView(extension));
    for (const char* extension : {".png", ".svg", ".csv", ".xlsx"})
        files.append(OverviewPrefix + name + QLatin1StringView(extension));
    for (const char* extension : { ".csv", ".xlsx" }) {
        files.append(TablePrefix + name + QLatin1StringView(extension));
        files.append(HistoryExportPrefix + name + QLatin1StringView(extension));
    }
    return files;
}

const QStringList& ShippedCities()
{
    // If the lambda throws, the static stays uninitialised and the next call tries again.
    static const QStringList cities = [] {
        QFile file(QStringLiteral(":/lists/staedte.txt"));
        // Built into the program, so it can only be missing from a broken build.
        if (!file.open(QIODevice::ReadOnly))
            throw std::logic_error("the shipped city list is missing");
        // Splits at line feeds and drops empty parts, so a final newline adds no empty city.
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }();
    return cities;
}

const QStringList& DefaultQuestionWords()
{
    static const QStringList words = fromUtf16(
        {u"woran", u"worin", u"worauf", u"worunter", u"wovor", u"wohinter", u"wohin", u"woher", u"wofür", u"wozu",
         u"womit", u"wodurch", u"worum", u"worüber", u"wo", u"wann", u"wieso", u"wie", u"warum", u"weshalb",
         u"weswegen", u"welchen", u"welches", u"was", u"welche", u"welcher", u"wessen", u"wer", u"wen", u"wem"});
    return words;
}

const QStringList& DefaultPrepositions()
{
    static const QStringList words
        = fromUtf16({u"für", u"mit", u"ohne", u"bei", u"gegen", u"nach", u"von", u"zu", u"aus", u"in", u"im", u"am",
                     u"an", u"auf", u"ab", u"bis", u"unter", u"über", u"statt", u"trotz", u"wegen", u"während",
                     u"seit", u"um"});
    return words;
}

const QStringList& DefaultComparisons()
{
    // The default lists overlap: "wie" is also a question word, "gegen" and "statt" are also
    // prepositions.
    static const QStringList words = fromUtf16({u"vs", u"oder", u"und", u"gegen", u"statt", u"ähnlich", u"wie",
                                                u"besser als", u"alternative", u"unterschied"});
    return words;
}

} // namespace tarnel::layout
