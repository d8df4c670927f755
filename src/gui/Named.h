#pragma once

#include <QString>

namespace tarnel {

// Gives a new widget (or action) its control's name, by which tests and the window's
// own code find it, and hands it back.
template <typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

} // namespace tarnel
