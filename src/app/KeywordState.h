#pragma once

#include <QString>

#include <optional>

namespace tarnel {

// Whose the keyword list is and what of it is on disk: the project last loaded or saved,
// the list as its keyword file holds it, and, after an expansion multiplied the list, the
// list as it was before (the project's own keywords, which the multiplied list must never
// replace on disk unasked).
class KeywordState {
public:
    // The list as the start shows it: no project yet, nothing unsaved.
    explicit KeywordState(QString startText = {});

    // The project last loaded or saved; none before either, or after it was deleted.
    const std::optional<QString>& currentProject() const { return current_; }
    // Whether `name` is the current project: the one saved without a question.
    bool isCurrent(const QString& name) const { return current_ == name; }

    // The list `text` came from the keyword file of `name` or went into it.
    void stored(const QString& name, const QString& text);
    // The list as it was before the expansion went into the keyword file of `name`; the
    // window keeps the multiplied list.
    void storedOriginal(const QString& name);
    // The project `name` was deleted: it is no longer current.
    void forget(const QString& name);

    // An expansion (its caption, such as "Fragen") turned the list `before` into `after`.
    // A second expansion multiplies the multiplied list; the original stays the list
    // before the first one.
    void expanded(const QString& before, const QString& after, const QString& caption);
    // The list was replaced by something that is no expansion ("Löschen", "Übertrag").
    void replaced();

    // Whether `text`, the list now, is a multiplied one (also when edited since); a
    // list taken back to the original (Ctrl+Z) is not.
    bool isExpanded(const QString& text) const;
    // The list before the first expansion; empty when the list is not expanded.
    const QString& original() const { return original_; }
    // The caption of the last expansion, for the question which list to save.
    const QString& expansionCaption() const { return caption_; }
    // Whether `text`, the list now, holds anything the keyword file lacks: for a
    // multiplied list, an original that differs from the file or edits since the last
    // expansion; else any difference from the file.
    bool changed(const QString& text) const;

private:
    std::optional<QString> current_;
    QString stored_; // the list as last loaded or saved (the start text before either)
    std::optional<QString> expandedText_; // the list right after the last expansion
    QString original_;
    QString caption_;
};

} // namespace tarnel
