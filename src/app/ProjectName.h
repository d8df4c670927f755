#pragma once

#include <QString>

namespace tarnel {

// A project name becomes part of file names in the projects folder, so one that leads
// out of it (an absolute path, a ".." part) or holds a control character is refused
// (AppError) before anything is written or deleted. A name leading into a folder below
// is fine.
void CheckProjectName(const QString& name);

} // namespace tarnel
