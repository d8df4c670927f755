#pragma once

#include "lists/ListFile.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace tarnel {

// The program's one collection type: an ordered list of lines numbered from 0. Where
// the lines live (a text box, a combo box's items, memory, a row or a column of the
// result grid) decides the few rules that differ; every caller sees this interface.
// An index outside 0 <= i < Count() throws AppError "Listenindex überschreitet das
// Maximum (i)".
class TextList {
public:
    virtual ~TextList() = default;

    virtual void Clear() = 0;
    virtual qsizetype Count() const = 0;
    virtual QString Line(qsizetype i) const = 0;
    virtual void Add(const QString& line) = 0;
    virtual void Delete(qsizetype i) = 0;
    // Every line followed by CR LF, the last included; the text box has its own rule.
    virtual QString Text() const;
    // Cuts the text into lines: CR LF, a lone CR and a lone LF each end a line; a
    // break at the very end adds no empty line; a NUL ends the text.
    virtual void SetText(const QString& text) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;

    // Line i exactly as Line() reads it, without a copy; valid until the list changes.
    virtual QStringView LineView(qsizetype i) const = 0;

    // Replaces all lines by the content of a list file.
    void LoadFromFile(const QString& fileName);
    // Writes Text() as a list file, replacing a file of that name.
    void SaveToFile(const QString& fileName, ListFileEncoding encoding = ListFileEncoding::AnsiOrUtf8) const;

    // Keeps only the lines whose flag is false, in order: the same result as deleting
    // the flagged lines one by one. The default deletes one by one from the back; kinds
    // that can do it in one pass override it.
    virtual void DeleteLines(const std::vector<bool>& remove);

protected:
    void CheckIndex(qsizetype i) const;
};

// Every line of the list, in order.
QStringList LinesOf(const TextList& list);

} // namespace tarnel
