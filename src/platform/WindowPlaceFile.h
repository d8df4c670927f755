#pragma once

#include <QMargins>
#include <QRect>
#include <QString>

#include <optional>

namespace tarnel {

// The section of the settings file that keeps the main window's place between runs.
inline const QString WindowPlaceGroup = QStringLiteral("Fenster");

// Where the main window was when it closed.
struct WindowPlace {
    QRect normal; // its inner area (without the frame) when not maximised, on the desktop
    bool maximised = false;
};

// Reads the window's section of the settings file. Nothing when the file or the section
// is missing, or any of its values is missing or no proper number: the window then
// takes its default place.
std::optional<WindowPlace> ReadWindowPlace(const QString& fileName);

// The place `normal` (an inner area, as WindowPlace keeps it) moved and shrunk so that
// the whole window, its `frame` around the inner area (the title bar is its top) included,
// lies in `available`, the area a screen leaves for windows: a window larger than the
// screen shrinks to it, one past an edge moves back inside, so the title bar can always
// be reached. An empty `available` (no screen known) changes nothing.
QRect ClampToScreen(QRect normal, QRect available, QMargins frame);

// Writes the window's section, leaving the settings in the file as they are; a file
// that ReadUserSettings reports anything of is not touched. False when nothing was written.
bool WriteWindowPlace(const QString& fileName, const WindowPlace& place);

} // namespace tarnel
