#include "gui/ComboBoxView.h"

#include "gui/DeferredRefresh.h"

#include <QComboBox>
#include <QLineEdit>

namespace tarnel {

ComboBoxView::ComboBoxView(ComboBoxModel& model, QComboBox& combo)
    : QObject(&combo), model_(model), combo_(combo), deferred_(new DeferredRefresh([this] { refresh(); }, this))
{
    // Editable through a line edit of its own: setEditable would also build the drop-down
    // list at once, which is built anyway when the user first opens it.
    combo_.setLineEdit(new QLineEdit(&combo_));
    // Return must not add the typed text to the list: only the program fills it.
    combo_.setInsertPolicy(QComboBox::NoInsert);
    // The box takes exactly what the user typed. Its completer would complete "be" to a
    // listed "beta", ignoring case, and make Return pick a listed name that differs
    // only in case.
    combo_.setCompleter(nullptr);
    deferred_->watch(model_);
    connect(&combo_, &QComboBox::editTextChanged, this, &ComboBoxView::takeUserText);
    deferred_->refreshNow();
}

void ComboBoxView::refresh()
{
    applying_ = true;
    if (model_.items() != shownItems_) {
        // Replacing the items resets the edit text; it is set again below, with no item
        // current, since the text need not be one of them.
        combo_.clear();
        combo_.addItems(model_.items());
        combo_.setCurrentIndex(-1);
        shownItems_ = model_.items();
    }
    if (combo_.currentText() != model_.editText())
        combo_.setEditText(model_.editText());
    applying_ = false;
}

void ComboBoxView::takeUserText(const QString& text)
{
    if (!applying_)
        model_.setEditText(text);
}

} // namespace tarnel
