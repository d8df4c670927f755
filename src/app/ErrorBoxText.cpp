#include "app/ErrorBoxText.h"

namespace tarnel {

QString ErrorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

QString ErrorBoxTitle(const QString& executableFileName)
{
    const qsizetype dot = executableFileName.indexOf(u'.');
    QString title = dot < 0 ? executableFileName : executableFileName.left(dot);
    if (title.size() > 1)
        title = title.left(1) + title.mid(1).toLower();
    return title;
}

} // namespace tarnel
