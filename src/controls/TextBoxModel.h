#pragma once

#include "controls/ControlModel.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace tarnel {

// A multi-line text box. It holds one text; its lines are the pieces between CR LF
// pairs (a lone CR or LF is an ordinary character), and an empty piece after a final
// CR LF is not a line. A NUL ends every text given to the box. The line index is kept
// up to date by appends and edits, so that a list built or thinned line by line never
// re-scans the whole text.
class TextBoxModel : public ControlModel {
    Q_OBJECT
public:
    enum class ScrollBars { None, Both };

    explicit TextBoxModel(ScrollBars scrollBars = ScrollBars::None, QObject* parent = nullptr);

    const QString& text() const { return text_; }
    // What the toolkit's "set the box's text" does: the text is taken unchanged;
    // setting the text the box already holds changes nothing.
    void setText(const QString& text);
    void appendText(QStringView piece);
    // Room for a text of this many characters, for a box about to be filled by appends.
    void reserve(qsizetype characters) { text_.reserve(characters); }
    void replaceText(qsizetype position, qsizetype length, QStringView replacement);

    qsizetype lineCount() const;
    // The whole line i (0 <= i < lineCount()), without its break.
    QStringView line(qsizetype i) const;
    qsizetype lineStart(qsizetype i) const;

    ScrollBars scrollBars() const { return scrollBars_; }
    void setScrollBars(ScrollBars scrollBars);
    // A box without scroll bars wraps long lines on screen; its lines stay the text
    // between two breaks whatever the wrapping.
    bool wrapsLines() const { return scrollBars_ == ScrollBars::None; }

    // Counts every change of the text, so that a view can tell its own echo apart.
    quint64 revision() const { return revision_; }

    // Undo, one step per user action: a step keeps the whole text the box had before a
    // click's handler or a typed change altered it, however many changes the action
    // made. Steps bracket; only the outermost bracket counts. The kept texts are
    // shared, so opening a step copies nothing.
    void beginUndoStep();
    void endUndoStep();
    // Brings back the text of the last step that differs from the current text.
    void undo();
    bool canUndo() const { return !undoSteps_.empty(); }
    void clearUndo() { undoSteps_.clear(); }

private:
    void ensureIndex() const;
    void textChanged();

    QString text_;
    ScrollBars scrollBars_;
    quint64 revision_ = 0;
    // Start offsets of every piece between CR LF pairs, the last (maybe empty) one
    // included; valid while indexValid_.
    mutable std::vector<qsizetype> pieceStarts_;
    mutable bool indexValid_ = false;

    // The texts before the last user actions, oldest first.
    std::vector<QString> undoSteps_;
    int openSteps_ = 0;
    QString stepText_;
    quint64 stepRevision_ = 0;
};

} // namespace tarnel
