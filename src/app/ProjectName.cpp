/*
 * Judges a name by its text alone, without touching the disk, and refuses it by throwing.
 */
#include "app/ProjectName.h"

#include "platform/AppError.h"

#include <QStringList>

#include <algorithm>

namespace tarnel {

void CheckProjectName(const QString& name)
{
    // Whole parts are compared, so "a/../b" is refused while "a..b" passes.
    const bool outside = name.startsWith(u'/') || name.split(u'/').contains(QStringLiteral(".."));
    const bool control
        = std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (outside || control)
        throw AppError(QStringLiteral("Ungültiger Projektname: ") + name);
}

} // namespace tarnel
