#pragma once

#include "controls/UserInterface.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPointer>

#include <optional>
#include <vector>

class QWidget;

namespace tarnel {

// Measures a text in the font the result grid draws its cells in. The grid is built
// after the logic has started, with its page, so until it exists the font that the grid
// is given (GridFont) stands in.
class GridTextMeasurer final : public TextMeasurer {
public:
    void measureIn(const QWidget* grid) { grid_ = grid; }
    int textWidth(const QString& text) const override;
    // Told from the advances of the text's characters, each measured once per font:
    // for a text of simple characters only (see isSimple), the sum of its characters'
    // advances (plus what kerning was seen to add) is at least its width.
    bool isNoWiderThan(const QString& text, const QString& measured) const override;

private:
    // The grid's metrics, made anew when its font changes.
    void follow() const;
    // Looks the character's advance up in the font, the first time it is met: a
    // negative value for one that is not simple.
    float advance(char16_t unit) const;
    // Whether the character's advance is its share of any text's width in the grid's
    // font: no shaping, no fallback font, no right-to-left run, no tab stop.
    bool isSimple(QChar c) const;

    QPointer<const QWidget> grid_;
    // The font that stands in for the grid's until the grid exists.
    mutable std::optional<QFont> standIn_;
    // Metrics are built once per font, not per cell.
    mutable QFont measuredFont_;
    mutable std::optional<QFontMetrics> metrics_;
    mutable std::optional<QFontMetricsF> fractional_; // the same, in fractions of pixels
    // Whether texts in this font take their characters' advances (no letter or word
    // spacing, no shaping); if not, isNoWiderThan always says false.
    mutable bool advancesAdd_ = false;
    // Per UTF-16 unit: its advance in the font, once asked for; negative when not simple.
    mutable std::vector<float> advances_;
    // The simple characters met so far, and the most kerning adds to a pair of them.
    mutable QString simple_;
    mutable qreal pairWidening_ = 0;
    // The last text compared against, and its width in fractions of pixels.
    mutable QString reference_;
    mutable qreal referenceAdvance_ = 0;
};

} // namespace tarnel
