#pragma once

#include "controls/ComboBoxModel.h"
#include "lists/TextList.h"

namespace tarnel {

// The drop-down items of a combo box, one item a line, unsorted. The combo box's edit
// text is not part of the list.
class ComboItemList final : public TextList {
public:
    explicit ComboItemList(ComboBoxModel& combo)
        : combo_(combo)
    { }

    void Clear() override;
    qsizetype Count() const override;
    QString Line(qsizetype i) const override;
    QStringView LineView(qsizetype i) const override;
    void Add(const QString& line) override;
    void Delete(qsizetype i) override;
    void SetText(const QString& text) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void DeleteLines(const std::vector<bool>& remove) override;

private:
    ComboBoxModel& combo_;
};

inline ComboItemList Items(ComboBoxModel& combo)
{
    return ComboItemList(combo);
}

} // namespace tarnel
