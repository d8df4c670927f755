/*
 * Keeps a text box model and its editor in step. Model changes reach the editor through a deferred
 * refresh, while user edits go to the model at once. The model breaks lines with CR LF and the
 * editor with single separators, so text is converted each way. The applying_ flag and the shown
 * revision keep a change from echoing back to its origin.
 */
#include "platform/qt/TextBoxView.h"

#include "platform/qt/DeferredRefresh.h"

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
    // Each separator grows to two characters; the extra sixteenth is room for them.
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
    deferred_->refreshNow();
}

void TextBoxView::refresh()
{
    // Comes before the revision test, because a change of scroll bars leaves the revision as it
    // was.
    applyScrollBars();
    if (everShown_ && model_.revision() == shownRevision_)
        return;
    // setPlainText() emits textChanged at once; without the flag takeUserEdit() would take the
    // program's text for the user's.
    applying_ = true;
    editor_.setPlainText(ToEditorText(model_.text()));
    applying_ = false;
    shownRevision_ = model_.revision();
    everShown_ = true;
}

void TextBoxView::applyScrollBars()
{
    const bool both = model_.scrollBars() == TextBoxModel::ScrollBars::Both;
    const Qt::ScrollBarPolicy policy = both ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    editor_.setHorizontalScrollBarPolicy(policy);
    editor_.setVerticalScrollBarPolicy(policy);
    // Without scroll bars the lines wrap, so no text runs out of reach to the right.
    editor_.setLineWrapMode(both ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

void TextBoxView::takeUserEdit()
{
    if (applying_)
        return;
    // The raw text keeps non-breaking spaces, which toPlainText() would turn into blanks.
    model_.setText(FromEditorText(editor_.document()->toRawText()));
    // Marks the user's text as already shown. Otherwise the next refresh would set it again and
    // lose the cursor position and the undo history.
    shownRevision_ = model_.revision();
}

} // namespace tarnel
