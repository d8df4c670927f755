#pragma once

// The controls that hold a single value or two: buttons, radio buttons, edits, menu
// items, pages and the window itself.

#include "controls/ControlModel.h"

#include <QString>

#include <vector>

namespace tarnel {

class CaptionedModel : public ControlModel {
    Q_OBJECT
public:
    explicit CaptionedModel(QString caption = {}, QObject* parent = nullptr)
        : ControlModel(parent), caption_(std::move(caption)) {}

    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption)
    {
        if (caption == caption_)
            return;
        caption_ = caption;
        notify();
    }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled)
    {
        if (enabled == enabled_)
            return;
        enabled_ = enabled;
        notify();
    }

    // Why the control is disabled, shown as its tooltip; empty for the usual tooltip.
    const QString& hint() const { return hint_; }
    void setHint(const QString& hint)
    {
        if (hint == hint_)
            return;
        hint_ = hint;
        notify();
    }

private:
    QString caption_;
    bool enabled_ = true;
    QString hint_;
};

// Push buttons and menu items: a caption, enabled or not. Clicking runs the window's
// handler for it; the model itself does nothing on a click.
using ButtonModel = CaptionedModel;
using MenuItemModel = CaptionedModel;

class RadioButtonModel : public CaptionedModel {
    Q_OBJECT
public:
    using CaptionedModel::CaptionedModel;

    bool checked() const { return checked_; }
    void setChecked(bool checked)
    {
        if (checked == checked_)
            return;
        checked_ = checked;
        notify();
    }

private:
    bool checked_ = false;
};

// A single-line edit.
class EditModel : public ControlModel {
    Q_OBJECT
public:
    explicit EditModel(QString text = {}, QObject* parent = nullptr) : ControlModel(parent), text_(std::move(text)) {}

    const QString& text() const { return text_; }
    void setText(const QString& text)
    {
        if (text == text_)
            return;
        text_ = text;
        notify();
    }

private:
    QString text_;
};

// One page of a page control; its tab may be hidden.
class TabSheetModel : public CaptionedModel {
    Q_OBJECT
public:
    explicit TabSheetModel(QString caption = {}, bool tabVisible = true, QObject* parent = nullptr)
        : CaptionedModel(std::move(caption), parent), tabVisible_(tabVisible) {}

    bool tabVisible() const { return tabVisible_; }

private:
    bool tabVisible_;
};

class PageControlModel : public ControlModel {
    Q_OBJECT
public:
    using ControlModel::ControlModel;

    void addPage(TabSheetModel& page)
    {
        pages_.push_back(&page);
        if (active_ == nullptr)
            active_ = &page;
    }
    const std::vector<TabSheetModel*>& pages() const { return pages_; }

    TabSheetModel* activePage() const { return active_; }
    void setActivePage(TabSheetModel& page)
    {
        if (&page == active_)
            return;
        active_ = &page;
        notify();
    }

private:
    std::vector<TabSheetModel*> pages_;
    TabSheetModel* active_ = nullptr;
};

// A top-level window: its caption.
class FormModel : public CaptionedModel {
    Q_OBJECT
public:
    using CaptionedModel::CaptionedModel;
};

// The application-wide mouse cursor.
class CursorModel : public ControlModel {
    Q_OBJECT
public:
    using ControlModel::ControlModel;

    bool busy() const { return busy_; }
    void setBusy(bool busy)
    {
        if (busy == busy_)
            return;
        busy_ = busy;
        notify();
    }

private:
    bool busy_ = false;
};

} // namespace tarnel
