#pragma once

#include <QString>
#include <QStringView>

#include <span>

namespace tarnel {

// One step of a replacement chain: every occurrence of `from` becomes `to`.
struct Replacement {
    QStringView from;
    QStringView to;
};

using ReplacementChain = std::span<const Replacement>;

// Runs the steps in order, each a replace-all over the result of the step before:
// leftmost occurrences first, exact characters, no overlaps, replaced text is not
// searched again within the same step.
QString ApplyChain(QString text, ReplacementChain chain);

} // namespace tarnel
