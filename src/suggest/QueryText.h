#pragma once

#include <QString>
#include <QStringView>

namespace tarnel {

// The keyword as the query of a suggestion request, in the form encoding the services
// expect: UTF-8, a blank becomes "+", A-Z a-z 0-9 - . _ ~ stay, every other byte is
// written %XX. So "&", "#", "+" and "%" stay part of the query and umlauts arrive intact.
QString FormEncodedQuery(QStringView keyword);

} // namespace tarnel
