#pragma once

#include <QByteArray>
#include <QString>

namespace tarnel::http {

// The "charset" parameter of a Content-Type value, unquoted; empty when there is none.
QByteArray CharsetOf(QByteArrayView contentType);

// The body as text in the charset its Content-Type names (an IANA name or alias, any
// case); ISO-8859-1 when it names none or one that is not known.
QString DecodeBody(const QByteArray& body, QByteArrayView contentType);

} // namespace tarnel::http
