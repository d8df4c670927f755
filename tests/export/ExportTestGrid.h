#pragma once

#include "controls/StringGridModel.h"
#include "support/FormFixture.h"

#include <gtest/gtest.h>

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

// A started window whose exports are read back from the projects folder.
class ExportFixture : public testing::Test {
protected:
    ExportFixture(TForm1::Handler exportHandler, QString extension)
        : form(f.start()), exportHandler_(exportHandler), extension_(std::move(extension))
    {
    }

    // Runs the export under this project name; it must show no error.
    QByteArray exportAs(const QString& project)
    {
        form.Projekte.setEditText(project);
        form.Run(exportHandler_);
        EXPECT_TRUE(f.errors.shown().empty());
        return f.folder.read(QStringLiteral("projekte/") + project + extension_);
    }

    FormFixture f;
    TForm1& form;

private:
    TForm1::Handler exportHandler_;
    QString extension_;
};

inline QString u16(const char16_t* text)
{
    return QString::fromUtf16(text);
}

} // namespace tarnel::test
