/*
 * Keeps a combo box and its model in step: model changes reach refresh() through DeferredRefresh,
 * and a newly chosen text goes back as the model's edit text.
 */
#include "gui/ChoiceBoxView.h"

#include "gui/DeferredRefresh.h"

#include <QComboBox>

namespace tarnel {

ChoiceBoxView::ChoiceBoxView(ComboBoxModel& model, QComboBox& combo)
    : QObject(&combo)
    , model_(model)
    , combo_(combo)
    , deferred_(new DeferredRefresh([this] { refresh(); }, this))
{
    combo_.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    deferred_->watch(model_);
    connect(&combo_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!applying_)
            model_.setEditText(text);
    });
    deferred_->refreshNow();
}

void ChoiceBoxView::refresh()
{
    // Clearing and refilling the list emits currentTextChanged; without this flag those passing
    // texts would overwrite the model's edit text before findText reads it.
    applying_ = true;
    QStringList shown;
    for (int i = 0; i < combo_.count(); ++i)
        shown.append(combo_.itemText(i));
    if (shown != model_.items()) {
        combo_.clear();
        combo_.addItems(model_.items());
    }
    combo_.setCurrentIndex(combo_.findText(model_.editText()));
    applying_ = false;
}

} // namespace tarnel
