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

// Reads the settings file (INI). A missing file gives the defaults. A file that cannot
// be read, is no settings file or holds a value out of range throws AppError telling
// the user that the defaults apply; the file itself stays as it is.
UserSettings ReadUserSettings(const QString& fileName);

// Writes all settings, replacing everything in the file but the window's place. Throws
// AppError with the German reason when the file cannot be written.
void WriteUserSettings(const QString& fileName, const UserSettings& settings);

} // namespace tarnel
