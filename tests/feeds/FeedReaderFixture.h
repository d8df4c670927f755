#pragma once

#include "feeds/rssreader.h"
#include "support/TestFolder.h"

#include <QString>

#include <ostream>
#include <vector>

namespace tarnel::test {

// One feed item as the refresh shows it.
struct FeedRow {
    QString title;
    QString link;
    QString description;
    bool operator==(const FeedRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FeedRow& row)
{
    return out << '{' << row.title.toStdString() << " | " << row.link.toStdString() << " | "
               << row.description.toStdString() << '}';
}

// A feed window wired to its own result grid (header row only, as after the harvest's
// reset), work list and cursor, in a fresh program folder.
struct FeedReaderFixture {
    FeedReaderFixture()
    {
        grid.setColCount(4);
        grid.setRowCount(1);
    }

    // The rows appended to the grid, read back from the grid's columns.
    std::vector<FeedRow> gridRows() const
    {
        std::vector<FeedRow> rows;
        for (int r = 1; r < grid.rowCount(); ++r)
            rows.push_back({grid.cell(1, r), grid.cell(3, r), grid.cell(2, r)});
        return rows;
    }
    std::vector<FeedRow> listViewRows() const
    {
        std::vector<FeedRow> rows;
        for (const auto& item : reader.lv.items())
            rows.push_back({item.caption, item.subItems.value(0), item.subItems.value(1)});
        return rows;
    }

    TestFolder folder;
    QString appDir = folder.path();
    Settings settings;
    StringGridModel grid;
    TextBoxModel workList;
    CursorModel cursor;
    Trss_reader reader{{grid, workList, cursor, appDir}, settings};
};

} // namespace tarnel::test
