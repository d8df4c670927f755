#pragma once

#include "lists/TextList.h"

#include <QStringList>

namespace tarnel {

// A list in memory only, such as the lines of an export. Lines are stored unchanged,
// CR or LF inside them included. It has no control, so an update bracket only counts.
class PlainList final : public TextList {
public:
    PlainList() = default;
    explicit PlainList(QStringList lines)
        : lines_(std::move(lines))
    { }

    void Clear() override;
    qsizetype Count() const override;
    QString Line(qsizetype i) const override;
    QStringView LineView(qsizetype i) const override;
    void Add(const QString& line) override;
    void Delete(qsizetype i) override;
    void SetText(const QString& text) override;
    void BeginUpdate() override { }
    void EndUpdate() override { }
    void DeleteLines(const std::vector<bool>& remove) override;

    const QStringList& lines() const { return lines_; }

private:
    QStringList lines_;
};

} // namespace tarnel
