#pragma once

#include <QProxyStyle>

namespace tarnel {

// The platform's own style, except that the overflow buttons' icons of menu and tool
// bars are read from their image files only when first drawn. The menu bar asks for
// its overflow icon as it is built, and reading any image makes Qt load all its image
// format plugins: a few milliseconds at every start, for a button that shows only when
// the menus do not fit. Every icon looks and measures as the style's own.
class DeferredIconStyle final : public QProxyStyle {
    Q_OBJECT
public:
    // Takes ownership of `base`, as QProxyStyle does.
    explicit DeferredIconStyle(QStyle* base);

    QIcon standardIcon(
        StandardPixmap icon, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
};

} // namespace tarnel
