#pragma once

#include "controls/TextBoxModel.h"

#include <QObject>
#include <QString>

class QPlainTextEdit;

namespace tarnel {

class DeferredRefresh;

// The box's text as the editor shows it: CR LF pairs become line breaks.
QString ToEditorText(const QString& boxText);
// The editor's raw document text as the box keeps it: every break the user made
// (paragraph or line separator) becomes CR LF; everything else stays as typed.
QString FromEditorText(const QString& rawDocumentText);

// Shows a multi-line text box in a QPlainTextEdit and takes the user's edits back.
class TextBoxView final : public QObject {
    Q_OBJECT
public:
    TextBoxView(TextBoxModel& model, QPlainTextEdit& editor);

    // Shows what changed since the last refresh.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyScrollBars();
    void takeUserEdit();

    TextBoxModel& model_;
    QPlainTextEdit& editor_;
    DeferredRefresh* deferred_;
    quint64 shownRevision_ = 0;
    bool everShown_ = false;
    bool applying_ = false;
    // The editor's own undo covers the typing since the box last showed a text of the
    // model's; the first typed change after that opens an undo step of the model, so
    // that Ctrl+Z reaches the text from before the typing and before earlier clicks.
    bool typing_ = false;
};

} // namespace tarnel
