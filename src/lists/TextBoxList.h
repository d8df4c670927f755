#pragma once

#include "controls/TextBoxModel.h"
#include "lists/TextList.h"

namespace tarnel {

// The lines of a multi-line text box. Only CR LF separates lines; a read line is cut
// to its first 4096 characters, while the box's text keeps it whole. Setting the text
// through the list turns every break into CR LF first; when memory runs out it throws
// AppError "Text überschreitet Memo-Kapazität" and the box keeps its text.
class TextBoxList final : public TextList {
public:
    static constexpr qsizetype MaxLineRead = 4096;

    explicit TextBoxList(TextBoxModel& box)
        : box_(box)
    { }

    void Clear() override;
    qsizetype Count() const override;
    QString Line(qsizetype i) const override;
    QStringView LineView(qsizetype i) const override;
    void Add(const QString& line) override;
    void Delete(qsizetype i) override;
    QString Text() const override;
    void SetText(const QString& text) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void DeleteLines(const std::vector<bool>& remove) override;

private:
    TextBoxModel& box_;
};

// The text-box view of a box, for a single call: Lines(Memo1).Add(...).
inline TextBoxList Lines(TextBoxModel& box)
{
    return TextBoxList(box);
}

} // namespace tarnel
