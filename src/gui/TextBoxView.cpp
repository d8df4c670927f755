/*
 * Keeps a text box model and a QPlainTextEdit in step, in both directions. Changes of the model
 * arrive in refresh(), which replaces the editor's text; typing arrives in takeUserEdit(), which
 * writes it back. Both record the model's revision, so a text the editor already holds is not set
 * again.
 */
#include "gui/TextBoxView.h"

#include "gui/DeferredRefresh.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace tarnel {

QString ToEditorText(const QString& boxText)
{
    QString text = boxText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString FromEditorText(const QString& rawDocumentText)
{
    QString text;
    // Each break grows from one character to two; 1,600 characters reserve 1,700, enough for 100
    // breaks without reallocating.
    text.reserve(rawDocumentText.size() + rawDocumentText.size() / 16);
    for (const QChar c : rawDocumentText) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            text.append(QStringLiteral("\r\n"));
        else
            text.append(c);
    }
    return text;
}

TextBoxView::TextBoxView(TextBoxModel& model, QPlainTextEdit& editor)
    : QObject(&editor), model_(model), editor_(editor), deferred_(new DeferredRefresh([this] { refresh(); }, this))
{
    // Tab moves on to the next control, as in every dialog-like window.
    editor_.setTabChangesFocus(true);
    deferred_->watch(model_);
    connect(&editor_, &QPlainTextEdit::textChanged, this, &TextBoxView::takeUserEdit);
    editor_.installEventFilter(this);
    deferred_->refreshNow();
}

bool TextBoxView::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+Z first undoes the typing the editor knows of, then the model's steps: the
    // lists a click replaced, and typing from before that.
    if (watched == &editor_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo) && !editor_.document()->isUndoAvailable()
        && model_.canUndo()) {
        model_.undo();
        deferred_->refreshNow();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TextBoxView::refresh()
{
    applyScrollBars();
    // Setting the same text again would lose the cursor and the editor's undo history. everShown_
    // lets the first refresh through even when the revision is still 0.
    if (everShown_ && model_.revision() == shownRevision_)
        return;
    // setPlainText() emits textChanged; the flag keeps takeUserEdit() from writing the model's own
    // text back as an edit.
    applying_ = true;
    editor_.setPlainText(ToEditorText(model_.text()));
    applying_ = false;
    // The editor's undo history is empty after setPlainText(), so the next typed change must open
    // a new step in the model.
    typing_ = false;
    shownRevision_ = model_.revision();
    everShown_ = true;
}

void TextBoxView::applyScrollBars()
{
    const bool both = model_.scrollBars() == TextBoxModel::ScrollBars::Both;
    const Qt::ScrollBarPolicy policy = both ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    editor_.setHorizontalScrollBarPolicy(policy);
    editor_.setVerticalScrollBarPolicy(policy);
    editor_.setLineWrapMode(both ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

void TextBoxView::takeUserEdit()
{
    if (applying_)
        return;
    // The raw text keeps non-breaking spaces, which toPlainText() would turn into blanks.
    const QString text = FromEditorText(editor_.document()->toRawText());
    // Typing "abc" after a refresh opens one step with "a"; "b" and "c" only update the text, as
    // the editor can undo them itself.
    if (typing_) {
        model_.setText(text);
    } else {
        model_.beginUndoStep();
        model_.setText(text);
        model_.endUndoStep();
        typing_ = true;
    }
    shownRevision_ = model_.revision();
}

} // namespace tarnel
