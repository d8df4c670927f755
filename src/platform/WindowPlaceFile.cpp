#include "platform/WindowPlaceFile.h"

#include "platform/UserSettingsFile.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace tarnel {

namespace {

const QString LeftKey = QStringLiteral("Left");
const QString TopKey = QStringLiteral("Top");
const QString WidthKey = QStringLiteral("Width");
const QString HeightKey = QStringLiteral("Height");
const QString MaximisedKey = QStringLiteral("Maximised");

// A whole number as the file writes it; a place left of or above the first screen is
// negative.
std::optional<int> signedNumber(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    const bool negative = text.startsWith(u'-');
    const std::optional<int> n = PlainNumber(negative ? text.sliced(1) : text);
    if (!n)
        return std::nullopt;
    return negative ? -*n : *n;
}

} // namespace

std::optional<WindowPlace> ReadWindowPlace(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        return std::nullopt;
    QSettings file(fileName, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return std::nullopt;
    file.beginGroup(WindowPlaceGroup);
    const std::optional<int> left = signedNumber(file.value(LeftKey));
    const std::optional<int> top = signedNumber(file.value(TopKey));
    const std::optional<int> width = signedNumber(file.value(WidthKey));
    const std::optional<int> height = signedNumber(file.value(HeightKey));
    const QVariant maximised = file.value(MaximisedKey);
    if (!left || !top || !width || !height || *width <= 0 || *height <= 0
        || (maximised != QStringLiteral("0") && maximised != QStringLiteral("1")))
        return std::nullopt;
    return WindowPlace { QRect(*left, *top, *width, *height), maximised == QStringLiteral("1") };
}

QRect ClampToScreen(QRect normal, QRect available, QMargins frame)
{
    if (available.isEmpty() || normal.isEmpty())
        return normal;
    // Where the inner area may lie so that the frame stays within `available`. A frame
    // too large for the screen still leaves one pixel of window (nothing fits then).
    const QRect inner = available.marginsRemoved(frame);
    const int width = std::max(1, std::min(normal.width(), inner.width()));
    const int height = std::max(1, std::min(normal.height(), inner.height()));
    const int left
        = std::clamp(normal.left(), inner.left(), std::max(inner.left(), inner.left() + inner.width() - width));
    const int top = std::clamp(normal.top(), inner.top(), std::max(inner.top(), inner.top() + inner.height() - height));
    return QRect(left, top, width, height);
}

bool WriteWindowPlace(const QString& fileName, const WindowPlace& place)
{
    // A settings file the start reported stays as it is, its line numbers with it, until
    // OK in "Einstellungen" writes it anew.
    if (!ReadUserSettings(fileName).message.isEmpty())
        return false;
    QSettings file(fileName, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return false;
    file.beginGroup(WindowPlaceGroup);
    file.setValue(LeftKey, QString::number(place.normal.left()));
    file.setValue(TopKey, QString::number(place.normal.top()));
    file.setValue(WidthKey, QString::number(place.normal.width()));
    file.setValue(HeightKey, QString::number(place.normal.height()));
    file.setValue(MaximisedKey, place.maximised ? QStringLiteral("1") : QStringLiteral("0"));
    file.endGroup();
    file.sync();
    return file.status() == QSettings::NoError && !QFileInfo(fileName).isDir();
}

} // namespace tarnel
