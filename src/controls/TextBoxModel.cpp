#include "controls/TextBoxModel.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

namespace tarnel {

namespace {

// Appends the start of the piece behind every CR LF pair that begins at a position in
// [from, to) (to is clipped to the text).
void indexBreaks(const QString& text, qsizetype from, std::vector<qsizetype>& starts,
    qsizetype to = std::numeric_limits<qsizetype>::max())
{
    const QChar* data = text.constData();
    const qsizetype last = std::min(text.size() - 1, to);
    for (qsizetype p = from; p < last; ++p) {
        if (data[p] == u'\r' && data[p + 1] == u'\n') {
            starts.push_back(p + 2);
            ++p;
        }
    }
}

// A list can hold a million lines: the undo steps of one box keep at most this many
// texts and, beyond the newest one, at most this many characters together.
constexpr size_t MaxUndoSteps = 16;
constexpr qsizetype MaxUndoCharacters = 32 * 1024 * 1024;

// The box is a Windows edit control at heart: its text cannot hold a NUL, which ends
// any text given to it.
QStringView upToNul(QStringView text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.first(nul);
}

} // namespace

TextBoxModel::TextBoxModel(ScrollBars scrollBars, QObject* parent)
    : ControlModel(parent)
    , scrollBars_(scrollBars)
{
    ensureIndex();
}

void TextBoxModel::setText(const QString& text)
{
    const QStringView kept = upToNul(text);
    if (kept == text_)
        return;
    text_ = kept.size() == text.size() ? text : kept.toString();
    indexValid_ = false;
    // An emptied box keeps its index, so that a list cleared and refilled by Add is
    // never scanned.
    if (text_.isEmpty())
        ensureIndex();
    textChanged();
}

void TextBoxModel::appendText(QStringView piece)
{
    piece = upToNul(piece);
    if (piece.isEmpty())
        return;
    const qsizetype oldSize = text_.size();
    text_.append(piece);
    if (indexValid_) {
        // A CR at the old end may pair with an LF at the start of the piece, and a
        // pair found at oldSize - 1 cannot have been indexed before.
        qsizetype from = oldSize > 0 ? oldSize - 1 : 0;
        if (!pieceStarts_.empty() && pieceStarts_.back() > from)
            from = pieceStarts_.back();
        indexBreaks(text_, from, pieceStarts_);
    }
    textChanged();
}

void TextBoxModel::replaceText(qsizetype position, qsizetype length, QStringView replacement)
{
    replacement = upToNul(replacement);
    if (length == 0 && replacement.isEmpty())
        return;
    text_.replace(position, length, replacement.toString());
    if (indexValid_) {
        // Pairs wholly in front of the edit stay, pairs wholly behind it move by the
        // change in length, and only those that touch the edit are looked for afresh.
        // A pair at p starts the piece at p + 2.
        const qsizetype inserted = replacement.size();
        auto& starts = pieceStarts_;
        const auto changed = std::upper_bound(starts.begin(), starts.end(), position);
        const auto behind = std::lower_bound(changed, starts.end(), position + length + 2);
        for (auto it = behind; it != starts.end(); ++it)
            *it += inserted - length;
        std::vector<qsizetype> fresh;
        indexBreaks(text_, std::max<qsizetype>(position - 1, 0), fresh, position + inserted);
        const auto at = starts.erase(changed, behind);
        starts.insert(at, fresh.begin(), fresh.end());
    }
    textChanged();
}

void TextBoxModel::ensureIndex() const
{
    if (indexValid_)
        return;
    pieceStarts_.clear();
    pieceStarts_.push_back(0);
    indexBreaks(text_, 0, pieceStarts_);
    indexValid_ = true;
}

qsizetype TextBoxModel::lineCount() const
{
    ensureIndex();
    const auto pieces = static_cast<qsizetype>(pieceStarts_.size());
    return pieceStarts_.back() == text_.size() ? pieces - 1 : pieces;
}

qsizetype TextBoxModel::lineStart(qsizetype i) const
{
    ensureIndex();
    return pieceStarts_[static_cast<size_t>(i)];
}

QStringView TextBoxModel::line(qsizetype i) const
{
    ensureIndex();
    const auto index = static_cast<size_t>(i);
    const qsizetype start = pieceStarts_[index];
    const qsizetype end = index + 1 < pieceStarts_.size() ? pieceStarts_[index + 1] - 2 : text_.size();
    return QStringView(text_).mid(start, end - start);
}

void TextBoxModel::setScrollBars(ScrollBars scrollBars)
{
    if (scrollBars == scrollBars_)
        return;
    scrollBars_ = scrollBars;
    notify();
}

void TextBoxModel::beginUndoStep()
{
    if (openSteps_++ > 0)
        return;
    stepText_ = text_;
    stepRevision_ = revision_;
}

void TextBoxModel::endUndoStep()
{
    if (openSteps_ == 0 || --openSteps_ > 0)
        return;
    QString before = std::exchange(stepText_, QString());
    if (revision_ == stepRevision_ || before == text_)
        return;
    undoSteps_.push_back(std::move(before));
    qsizetype kept = 0;
    size_t keep = 0;
    for (auto it = undoSteps_.rbegin(); it != undoSteps_.rend(); ++it, ++keep) {
        kept += it->size();
        if (keep == MaxUndoSteps || (keep > 0 && kept > MaxUndoCharacters))
            break;
    }
    undoSteps_.erase(undoSteps_.begin(), undoSteps_.end() - static_cast<std::ptrdiff_t>(keep));
}

void TextBoxModel::undo()
{
    // A step equal to the text undoes nothing the user could see; it is passed over.
    while (!undoSteps_.empty() && undoSteps_.back() == text_)
        undoSteps_.pop_back();
    if (undoSteps_.empty())
        return;
    QString before = std::move(undoSteps_.back());
    undoSteps_.pop_back();
    setText(before);
}

void TextBoxModel::textChanged()
{
    ++revision_;
    notify();
}

} // namespace tarnel
