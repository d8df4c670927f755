#pragma once

#include "controls/ControlModel.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tarnel {

// A list view in report style: columns with captions and widths, rows of a caption and
// its sub-items.
class ListViewModel : public ControlModel {
    Q_OBJECT
public:
    struct Column {
        QString caption;
        int width;
    };
    struct Item {
        QString caption;
        QStringList subItems;
    };

    explicit ListViewModel(std::vector<Column> columns = {}, QObject* parent = nullptr)
        : ControlModel(parent), columns_(std::move(columns)) {}

    const std::vector<Column>& columns() const { return columns_; }
    const std::vector<Item>& items() const { return items_; }

    void clear()
    {
        if (items_.empty())
            return;
        items_.clear();
        notify();
    }
    void addItem(Item item)
    {
        items_.push_back(std::move(item));
        notify();
    }

private:
    std::vector<Column> columns_;
    std::vector<Item> items_;
};

} // namespace tarnel
