/*
 * Scans the text once and overwrites in place, one unit for one, so its length and the positions
 * of all other characters stay the same.
 */
#include "text/LoneSurrogates.h"

namespace tarnel {

QString ReplaceLoneSurrogates(QString text)
{
    if (text.isValidUtf16())
        return text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace tarnel
