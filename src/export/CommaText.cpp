/*
 * Turns a list of fields into one line of CSV. CommaText joins the fields and leaves each to
 * AppendCommaField, which copies it unchanged unless NeedsCommaQuotes objects. That check includes
 * the formula test, so a field that gets an apostrophe is in quotes as well.
 */
#include "export/CommaText.h"

namespace tarnel {

bool StartsLikeAFormula(QStringView field)
{
    if (field.isEmpty())
        return false;
    const char16_t first = field.front().unicode();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

bool NeedsCommaQuotes(QStringView field)
{
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        if ((u >= 1 && u <= 32) || u == u'"' || u == u',' || u == u';')
            return true;
    }
    return StartsLikeAFormula(field);
}

void AppendCommaField(QString& out, QStringView field, FormulaGuard guard)
{
    if (!NeedsCommaQuotes(field)) {
        out.append(field);
        return;
    }
    out.append(u'"');
    if (guard == FormulaGuard::Apostrophe && StartsLikeAFormula(field))
        out.append(u'\'');
    qsizetype start = 0;
    // Each piece is copied up to and including its quote, then a second quote follows: a"b gives
    // a" and ", then the rest b.
    for (qsizetype quote = field.indexOf(u'"'); quote >= 0; quote = field.indexOf(u'"', start)) {
        out.append(field.mid(start, quote + 1 - start));
        out.append(u'"');
        start = quote + 1;
    }
    out.append(field.mid(start));
    out.append(u'"');
}

QString CommaText(const QStringList& fields, FormulaGuard guard, QChar separator)
{
    if (fields.size() == 1 && fields.front().isEmpty())
        return QStringLiteral("\"\"");
    // Room for a separator and two quotes per field; doubled quotes and apostrophes may need more,
    // and the string then grows by itself.
    qsizetype size = fields.size();
    for (const QString& field : fields)
        size += field.size() + 2;
    QString line;
    line.reserve(size);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line.append(separator);
        AppendCommaField(line, fields[i], guard);
    }
    return line;
}

} // namespace tarnel
