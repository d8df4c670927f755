#include "lists/TextList.h"

#include "lists/ListFile.h"

namespace tarnel {

void TextList::LoadFromFile(const QString& fileName)
{
    const QString text = ReadListFile(fileName);
    BeginUpdate();
    try {
        SetText(text);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TextList::SaveToFile(const QString& fileName) const
{
    WriteListFile(fileName, Text());
}

void TextList::DeleteLines(const std::vector<bool>& remove)
{
    for (auto i = static_cast<qsizetype>(remove.size()) - 1; i >= 0; --i)
        if (remove[static_cast<size_t>(i)])
            Delete(i);
}

} // namespace tarnel
