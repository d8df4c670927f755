#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tarnel {

// Whether a spreadsheet would take the field for a formula: it begins with "=", "+",
// "-", "@", a TAB or a CR. Titles come from a public site, so such a cell must not
// become a live formula (a link, a command) when the user opens the file.
bool StartsLikeAFormula(QStringView field);

// Whether a CSV field goes in double quotes: it holds a control character or a blank
// (codes 1 to 32), a double quote, a comma or a semicolon (which spreadsheet imports
// take as a separator too), or it starts like a formula. Nothing else causes quoting.
bool NeedsCommaQuotes(QStringView field);

// Whether a field that starts like a formula gets a "'" in front of its text: files for
// people to open have it; files for programs keep every field exactly as it is.
enum class FormulaGuard { Apostrophe, None };

// Appends one field: unchanged, or in double quotes with every inner quote doubled; a
// field that starts like a formula gets a "'" in front of its text inside the quotes
// (unless told otherwise), which spreadsheets read as "this is text".
void AppendCommaField(QString& out, QStringView field, FormulaGuard guard = FormulaGuard::Apostrophe);

// The fields joined by single commas, or by the separator given (";" for a German Excel,
// which quotes the same fields). A line of exactly one empty field is written as two
// double quotes, so that it still reads back as one field.
QString CommaText(const QStringList& fields, FormulaGuard guard = FormulaGuard::Apostrophe, QChar separator = u',');

} // namespace tarnel
