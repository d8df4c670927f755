#include "lists/GridLists.h"

#include "platform/AppError.h"

namespace tarnel {

namespace {

[[noreturn]] void refuseChange()
{
    throw AppError(QStringLiteral("Rasterzeilen und -spalten können nur gelesen werden"));
}

} // namespace

void GridRowList::Clear()
{
    refuseChange();
}
void GridRowList::Add(const QString&)
{
    refuseChange();
}
void GridRowList::Delete(qsizetype)
{
    refuseChange();
}
void GridRowList::SetText(const QString&)
{
    refuseChange();
}
void GridRowList::DeleteLines(const std::vector<bool>&)
{
    refuseChange();
}

qsizetype GridRowList::Count() const
{
    return grid_.colCount();
}

QString GridRowList::Line(qsizetype i) const
{
    return LineView(i).toString();
}

QStringView GridRowList::LineView(qsizetype i) const
{
    CheckIndex(i);
    return grid_.cell(static_cast<int>(i), row_);
}

QString GridRowList::Text() const
{
    return LinesWithCrLf();
}

void GridColumnList::Clear()
{
    refuseChange();
}
void GridColumnList::Add(const QString&)
{
    refuseChange();
}
void GridColumnList::Delete(qsizetype)
{
    refuseChange();
}
void GridColumnList::SetText(const QString&)
{
    refuseChange();
}
void GridColumnList::DeleteLines(const std::vector<bool>&)
{
    refuseChange();
}

qsizetype GridColumnList::Count() const
{
    return grid_.rowCount();
}

QString GridColumnList::Line(qsizetype i) const
{
    return LineView(i).toString();
}

QStringView GridColumnList::LineView(qsizetype i) const
{
    CheckIndex(i);
    return grid_.cell(col_, static_cast<int>(i));
}

QString GridColumnList::Text() const
{
    return LinesWithCrLf();
}

} // namespace tarnel
