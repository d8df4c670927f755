/*
 * Adds a full stop after a final letter or digit.
 */
#include "app/ErrorBoxText.h"

namespace tarnel {

QString ErrorBoxText(const QString& message)
{
    // back() needs a non-empty message, hence the order.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

} // namespace tarnel
