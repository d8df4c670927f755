#include "gui/ProgramIcon.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>

namespace tarnel {

namespace {

// The sizes rendered into the resource, smallest first.
constexpr std::array<int, 7> RenderedSizes { 16, 24, 32, 48, 64, 128, 256 };

// Reads a rendering only when a size is first drawn. QIcon's own file engine looks
// into every file as it is added, and reading any image makes Qt scan its image
// format plugins: a few milliseconds at start, for an icon that, say, the offscreen
// platform never draws.
class RenderedIconEngine final : public QIconEngine {
public:
    QIconEngine* clone() const override { return new RenderedIconEngine; }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // The smallest rendering that is large enough, or the largest.
        const int wanted = std::max(size.width(), size.height());
        const auto fit
            = std::find_if(RenderedSizes.begin(), RenderedSizes.end(), [wanted](int s) { return s >= wanted; });
        const int chosen = fit != RenderedSizes.end() ? *fit : RenderedSizes.back();
        QPixmap& rendered = loaded_[chosen];
        if (rendered.isNull())
            rendered.load(QStringLiteral(":/icons/tarnel-%1.png").arg(chosen));
        if (rendered.isNull() || rendered.size() == size)
            return rendered;
        return rendered.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int s : RenderedSizes)
            sizes.append(QSize(s, s));
        return sizes;
    }

    QString key() const override { return QStringLiteral("tarnel-rendered"); }

private:
    QHash<int, QPixmap> loaded_;
};

} // namespace

QIcon ProgramIcon()
{
    return QIcon(new RenderedIconEngine);
}

} // namespace tarnel
