#pragma once

#include "platform/Settings.h"

#include <QString>

#include <optional>

namespace tarnel {

// The largest pause between two requests the user can choose, in milliseconds.
inline constexpr int MaxPauseMs = 60000;
// The most connections the user can keep busy at once.
inline constexpr int MaxParallelRequests = 8;
// The deepest harvest: the suggestions of the suggestions of the keywords.
inline constexpr int MaxDepth = 3;
// The largest cap of a round's requests the user can choose.
inline constexpr int MaxRequestsPerRoundLimit = 10000;

// What is wrong with the choices, as the German sentence the user is shown; empty when
// they are fine. Language, country and market hold letters, digits and "-" only.
QString UserSettingsProblem(const UserSettings& settings);

// A whole number written plainly, without sign, blanks or exponent, as the settings
// file and the command line give numbers; nothing for any other text.
std::optional<int> PlainNumber(const QString& text);

// What reading the settings file gave.
struct UserSettingsReading {
    // Every entry that could be read; the others keep their defaults. A proxy entry that
    // cannot be used sets proxyProblem, so that no request goes out.
    UserSettings settings;
    // What the start tells the user, empty when all is well: the file named in full, then
    // a line for each entry that could not be used, with its line number ("tarnel.ini,
    // Zeile 7: Depth=7 ist keine gültige Tiefe (1 bis 3); es gilt der Standardwert.").
    QString message;
};

// Reads the settings file (INI), each entry on its own: a broken entry keeps its default
// and the others their values. A missing file gives the defaults without a message; one
// that cannot be read or is no INI file gives them with one. The file stays as it is.
UserSettingsReading ReadUserSettings(const QString& fileName);

// Throws AppError with the settings' proxyProblem when it is set; every harvest asks
// before its first request.
void CheckProxyUsable(const UserSettings& settings);

// Writes all settings; the window's place and entries the program does not know stay.
// When the file holds something that writing drops (a broken entry, a line that is no
// entry), it is first copied to FILE.bak, replacing an older copy. Throws AppError with
// the German reason when the file cannot be written or its copy not made.
void WriteUserSettings(const QString& fileName, const UserSettings& settings);

} // namespace tarnel
