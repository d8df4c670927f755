#include "gui/GridTextMeasurer.h"

#include "gui/WindowFont.h"

#include <QWidget>

#include <algorithm>

namespace tarnel {

namespace {

// Marks a character whose advance has not been asked for yet, and one that is not simple.
constexpr float Unknown = -2;
constexpr float NotSimple = -1;

} // namespace

void GridTextMeasurer::follow() const
{
    if (!grid_ && !standIn_)
        standIn_ = GridFont();
    const QFont& font = grid_ ? grid_->font() : *standIn_;
    if (metrics_ && font == measuredFont_)
        return;
    measuredFont_ = font;
    metrics_.emplace(font);
    fractional_.emplace(font);
    advancesAdd_ = font.letterSpacing() == 0 && font.wordSpacing() == 0 && font.capitalization() == QFont::MixedCase
        && (font.styleStrategy() & QFont::PreferNoShaping) != 0;
    advances_.assign(0x10000, Unknown);
    simple_.clear();
    pairWidening_ = 0;
    reference_.clear();
    referenceAdvance_ = 0;
}

int GridTextMeasurer::textWidth(const QString& text) const
{
    follow();
    return metrics_->horizontalAdvance(text);
}

bool GridTextMeasurer::isNoWiderThan(const QString& text, const QString& measured) const
{
    follow();
    if (!advancesAdd_)
        return false;
    if (measured.constData() != reference_.constData() || measured.size() != reference_.size()) {
        reference_ = measured;
        referenceAdvance_ = fractional_->horizontalAdvance(measured);
    }
    // Advances are multiples of a small power of two: the sum is exact.
    qreal bound = 0;
    const float* const known = advances_.data();
    for (const QChar c : text) {
        float a = known[c.unicode()];
        if (a == Unknown)
            a = advance(c.unicode());
        if (a < 0)
            return false;
        bound += a;
        if (bound > referenceAdvance_)
            return false;
    }
    if (text.size() > 1)
        bound += pairWidening_ * static_cast<qreal>(text.size() - 1);
    // The integer widths round the fractional ones, in the same direction for both.
    return bound <= referenceAdvance_;
}

float GridTextMeasurer::advance(char16_t unit) const
{
    float& known = advances_[unit];
    const QChar c(unit);
    if (!isSimple(c)) {
        known = NotSimple;
        return known;
    }
    known = static_cast<float>(fractional_->horizontalAdvance(c));
    // Kerning may bring a pair closer; should it ever push one apart, every pair of a
    // text may do so by as much.
    simple_.append(c);
    for (const QChar other : std::as_const(simple_)) {
        const qreal apart = known + advances_[other.unicode()];
        const QChar pairs[2][2] = { { c, other }, { other, c } };
        for (const QChar* pair : pairs)
            pairWidening_ = std::max(pairWidening_, fractional_->horizontalAdvance(QString(pair, 2)) - apart);
    }
    return known;
}

bool GridTextMeasurer::isSimple(QChar c) const
{
    if (c.isSurrogate())
        return false;
    switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
        break;
    default:
        return false; // a script that may need shaping, or combining marks
    }
    switch (c.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Separator_Space:
        break;
    default:
        return false; // controls (a tab jumps to a stop), format characters, marks, other symbols
    }
    const QChar::Direction direction = c.direction();
    if (direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirAN)
        return false; // would start a right-to-left run, where brackets mirror
    // Drawn from a fallback font otherwise, whose advances were not looked at.
    return metrics_->inFont(c);
}

} // namespace tarnel
