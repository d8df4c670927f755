#include "lists/KillDuplicates.h"

#include <QSet>

namespace tarnel {

void KillDuplicates(TextList& list)
{
    const qsizetype count = list.Count();
    if (count < 2)
        return;
    QSet<QString> seen;
    std::vector<bool> remove(static_cast<size_t>(count), false);
    bool any = false;
    for (qsizetype i = 0; i < count; ++i) {
        QString line = list.Line(i);
        if (seen.contains(line)) {
            remove[static_cast<size_t>(i)] = true;
            any = true;
        } else {
            seen.insert(std::move(line));
        }
    }
    if (any)
        list.DeleteLines(remove);
}

} // namespace tarnel
