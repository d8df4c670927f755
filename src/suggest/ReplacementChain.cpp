/*
 * Rewrites its own copy of the text step by step, so order matters.
 */
#include "suggest/ReplacementChain.h"

namespace tarnel {

QString ApplyChain(QString text, ReplacementChain chain)
{
    for (const Replacement& step : chain)
        text.replace(step.from.toString(), step.to.toString(), Qt::CaseSensitive);
    return text;
}

} // namespace tarnel
