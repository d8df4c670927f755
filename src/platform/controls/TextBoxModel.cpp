/*
 * Keeps a text together with an index of where its lines start. The index is built only when a
 * line query needs it; setting or replacing text drops it, while appending extends a valid one, so
 * a growing text is not scanned again from the start. Each text change ends in textChanged().
 */
#include "platform/controls/TextBoxModel.h"

namespace tarnel {

namespace {

// Adds the position after each CR LF pair from `from` on: "a\r\nb" gives 3. A lone CR or LF breaks
// no line. Stopping before the last character keeps data[p + 1] inside the text.
void indexBreaks(const QString& text, qsizetype from, std::vector<qsizetype>& starts)
{
    const QChar* data = text.constData();
    const qsizetype last = text.size() - 1;
    for (qsizetype p = from; p < last; ++p) {
        if (data[p] == u'\r' && data[p + 1] == u'\n') {
            starts.push_back(p + 2);
            ++p;
        }
    }
}

} // namespace

TextBoxModel::TextBoxModel(ScrollBars scrollBars, QObject* parent)
    : ControlModel(parent), scrollBars_(scrollBars)
{
}

void TextBoxModel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    indexValid_ = false;
    textChanged();
}

void TextBoxModel::appendText(QStringView piece)
{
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
    if (length == 0 && replacement.isEmpty())
        return;
    text_.replace(position, length, replacement.toString());
    indexValid_ = false;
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

// A start equal to the text's size has nothing behind it and is not counted: "a\r\n" has the
// starts 0 and 3 but one line, and an empty text has none.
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

// The view points into text_, so it must not be kept across a change of the text. The index is not
// checked against the range.
QStringView TextBoxModel::line(qsizetype i) const
{
    ensureIndex();
    const auto index = static_cast<size_t>(i);
    const qsizetype start = pieceStarts_[index];
    // The next start lies just behind a CR LF, so two less ends this line before its break.
    const qsizetype end = index + 1 < pieceStarts_.size() ? pieceStarts_[index + 1] - 2 : text_.size();
    return QStringView(text_).mid(start, end - start);
}

void TextBoxModel::setScrollBars(ScrollBars scrollBars)
{
    if (scrollBars == scrollBars_)
        return;
    scrollBars_ = scrollBars;
    // The revision stays, which tells a listener that the text is the same.
    notify();
}

void TextBoxModel::textChanged()
{
    ++revision_;
    notify();
}

} // namespace tarnel
