/*
 * Tracks which project the keyword list belongs to and whether it holds unsaved content, by
 * comparing the text passed in with the stored, original and expanded copies.
 */
#include "app/KeywordState.h"

#include <utility>

namespace tarnel {

KeywordState::KeywordState(QString startText)
    : stored_(std::move(startText))
{ }

void KeywordState::stored(const QString& name, const QString& text)
{
    current_ = name;
    stored_ = text;
    replaced();
}

void KeywordState::storedOriginal(const QString& name)
{
    current_ = name;
    // The expansion stays in force, so the unedited multiplied list now counts as unchanged.
    stored_ = original_;
}

void KeywordState::forget(const QString& name)
{
    if (current_ == name)
        current_.reset();
}

void KeywordState::expanded(const QString& before, const QString& after, const QString& caption)
{
    // Tested before expandedText_ is overwritten: once A became B, expanding B to C still keeps A
    // as the original.
    if (!isExpanded(before))
        original_ = before;
    expandedText_ = after;
    caption_ = caption;
}

void KeywordState::replaced()
{
    expandedText_.reset();
    original_.clear();
    caption_.clear();
}

bool KeywordState::isExpanded(const QString& text) const
{
    return expandedText_.has_value() && text != original_;
}

bool KeywordState::changed(const QString& text) const
{
    if (isExpanded(text))
        return original_ != stored_ || text != *expandedText_;
    return text != stored_;
}

} // namespace tarnel
