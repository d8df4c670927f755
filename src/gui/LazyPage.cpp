#include "gui/LazyPage.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

namespace tarnel {

LazyPage::LazyPage(QWidget& page, std::function<void(QWidget&)> build)
    : QObject(&page)
    , page_(page)
    , build_(std::move(build))
{
    page_.installEventFilter(this);
}

void LazyPage::buildNow()
{
    if (built_)
        return;
    built_ = true;
    page_.removeEventFilter(this);
    build_(page_);
    if (page_.isVisible()) {
        // The page is being shown: it has shown its children already, so the new ones
        // come into view here, at their places, before the page first paints.
        for (QWidget* child : page_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
        if (QLayout* layout = page_.layout())
            layout->activate();
    }
    Q_EMIT built(page_);
}

bool LazyPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &page_ && event->type() == QEvent::Show)
        buildNow();
    return QObject::eventFilter(watched, event);
}

} // namespace tarnel
