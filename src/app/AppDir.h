#pragma once

#include <QString>

namespace tarnel {

// The folder the program keeps its data in, with exactly one trailing '/': the folder
// of the executable while it can be written (the program is portable and keeps its
// data beside itself, as a copy run from its build folder does), otherwise the
// per-user data folder, created when missing. An installed copy always uses the
// per-user data folder, so that no data ends up in a bin folder: it is recognised by
// the marker file the installation puts beside its shared files (InstalledMarker()).
QString ResolveAppDir(const QString& executableFolder);

// Where an installed copy's marker file lies, relative to the executable's folder.
QString InstalledMarker();

// The per-user data folder: "tarnel" in the user's data folder ($XDG_DATA_HOME, by
// default ~/.local/share), the same for the program and the automation driver.
QString UserDataFolder();

// The same folder as given, with exactly one trailing '/'.
QString WithTrailingSeparator(QString folder);

} // namespace tarnel
