#pragma once

#include <QProxyStyle>

namespace tarnel {

// The platform's own style, with two changes for the program:
// - a header's sort mark points up for ascending order and down for descending, as in
//   Explorer and Excel, whatever way the style would point it (Fusion draws ascending
//   as a down arrow);
// - the overflow buttons' icons of menu and tool bars are read from their image files
//   only when first drawn. The menu bar asks for its overflow icon as it is built, and
//   reading any image makes Qt load all its image format plugins: a few milliseconds at
//   every start, for a button that shows only when the menus do not fit. Every icon
//   looks and measures as the style's own.
class ProgramStyle final : public QProxyStyle {
    Q_OBJECT
public:
    // Takes ownership of `base`, as QProxyStyle does.
    explicit ProgramStyle(QStyle* base);

    QIcon standardIcon(
        StandardPixmap icon, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    // Draws the header's sort mark as the base style's up or down arrow.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
};

} // namespace tarnel
