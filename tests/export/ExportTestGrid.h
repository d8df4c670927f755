#pragma once

#include "platform/controls/StringGridModel.h"

#include <QStringList>

#include <vector>

namespace tarnel::test {

// Replaces the grid's shape and content by these rows (all of the same length).
inline void FillGrid(StringGridModel& grid, const std::vector<QStringList>& rows)
{
    grid.setRowCount(static_cast<int>(rows.size()));
    grid.setColCount(rows.empty() ? 0 : static_cast<int>(rows.front().size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            grid.setCell(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
}

inline QString u16(const char16_t* text)
{
    return QString::fromUtf16(text);
}

} // namespace tarnel::test
