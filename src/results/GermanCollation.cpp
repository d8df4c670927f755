#include "results/GermanCollation.h"

#include "platform/AppError.h"

#include <QHash>

#include <algorithm>
#include <numeric>
#include <unicode/ucol.h>

namespace tarnel {

GermanCollation::GermanCollation()
{
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open("de_DE", &status);
    // ICU's data comes with the library; without it nothing of the toolkit's text
    // handling would work either.
    if (U_FAILURE(status) || collator_ == nullptr)
        throw AppError(QStringLiteral("Die deutsche Sortierung ist nicht verfügbar (%1).")
                           .arg(QString::fromLatin1(u_errorName(status))));
}

GermanCollation::~GermanCollation()
{
    ucol_close(collator_);
}

std::string GermanCollation::sortKey(QStringView text) const
{
    // A key is rarely more than three bytes per character; ICU says how long it is
    // when the room was too small, and the key is made again.
    std::string key(16 + 3 * static_cast<size_t>(text.size()), '\0');
    const auto make = [&] {
        return ucol_getSortKey(collator_, text.utf16(), static_cast<int32_t>(text.size()),
            reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    };
    int32_t length = make();
    if (length > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<size_t>(length));
        length = make();
    }
    // The length counts the key's closing zero byte, which every key has.
    key.resize(length > 0 ? static_cast<size_t>(length - 1) : 0);
    return key;
}

std::vector<int> GermanRanks(const std::vector<QStringView>& texts, const std::atomic<bool>* stop)
{
    const auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
    QHash<QStringView, int> distinctOf;
    std::vector<QStringView> distinct;
    std::vector<int> textOf(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        auto at = distinctOf.constFind(texts[i]);
        if (at == distinctOf.cend()) {
            at = distinctOf.insert(texts[i], static_cast<int>(distinct.size()));
            distinct.push_back(texts[i]);
        }
        textOf[i] = *at;
    }
    const GermanCollation collation;
    std::vector<std::string> keys;
    keys.reserve(distinct.size());
    for (size_t d = 0; d < distinct.size(); ++d) {
        if (d % 1024 == 0 && stopped())
            return {};
        keys.push_back(collation.sortKey(distinct[d]));
    }
    std::vector<int> byKey(distinct.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    std::ranges::sort(
        byKey, [&keys](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });
    std::vector<int> rankOf(distinct.size());
    int rank = 0;
    for (size_t i = 0; i < byKey.size(); ++i) {
        const auto d = static_cast<size_t>(byKey[i]);
        if (i == 0 || keys[d] != keys[static_cast<size_t>(byKey[i - 1])])
            ++rank;
        rankOf[d] = distinct[d].isEmpty() ? 0 : rank;
    }
    std::vector<int> ranks(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        ranks[i] = rankOf[static_cast<size_t>(textOf[i])];
    return ranks;
}

} // namespace tarnel
