#pragma once

#include <QStringView>

#include <atomic>
#include <string>
#include <vector>

struct UCollator;

namespace tarnel {

// German collation as ICU defines it (the order QCollator uses for German): "Äpfel"
// beside "Apfel" and before "Birne", lower case before upper case of the same word.
// Its sort keys compare byte by byte in that order, so that a hundred thousand texts
// sort with plain comparisons once each has its key.
class GermanCollation {
public:
    GermanCollation();
    ~GermanCollation();
    GermanCollation(const GermanCollation&) = delete;
    GermanCollation& operator=(const GermanCollation&) = delete;

    // The text's key: a < b in German order exactly when key(a) < key(b) as bytes;
    // texts that German order cannot tell apart have equal keys.
    std::string sortKey(QStringView text) const;

private:
    UCollator* collator_;
};

// Each text's rank in German order, from 1; texts the order cannot tell apart share
// one, and the empty text is 0. Each distinct text is looked at once. When `stop` turns
// true the work ends early with an empty result.
std::vector<int> GermanRanks(const std::vector<QStringView>& texts, const std::atomic<bool>* stop = nullptr);

} // namespace tarnel
