#pragma once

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

// Writes the window's section, leaving the settings in the file as they are; a file
// that ReadUserSettings finds broken is not touched. False when nothing was written.
bool WriteWindowPlace(const QString& fileName, const WindowPlace& place);

} // namespace tarnel
