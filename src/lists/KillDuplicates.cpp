#include "lists/KillDuplicates.h"

#include <QHash>
#include <QSet>

namespace tarnel {

void KillDuplicates(TextList& list)
{
    const qsizetype count = list.Count();
    if (count < 2)
        return;
    // Views into the list stay valid: nothing changes until every line has been seen.
    QSet<QStringView> seen;
    seen.reserve(count);
    std::vector<bool> remove(static_cast<size_t>(count), false);
    bool any = false;
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView line = list.LineView(i);
        const auto before = seen.size();
        seen.insert(line);
        if (seen.size() == before) {
            remove[static_cast<size_t>(i)] = true;
            any = true;
        }
    }
    if (any)
        list.DeleteLines(remove);
}

} // namespace tarnel
