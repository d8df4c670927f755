#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tarnel {

// Whether a CSV field goes in double quotes: it holds a control character or a blank
// (codes 1 to 32), a double quote or a comma. Nothing else causes quoting.
bool NeedsCommaQuotes(QStringView field);

// Appends one field: unchanged, or in double quotes with every inner quote doubled.
void AppendCommaField(QString& out, QStringView field);

// The fields joined by single commas. A line of exactly one empty field is written as
// two double quotes, so that it still reads back as one field.
QString CommaText(const QStringList& fields);

} // namespace tarnel
