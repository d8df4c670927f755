// Takes the bytes as a suggestion service's answer (first byte: Google or Bing, the
// rest as UTF-8) and runs a harvest of one keyword over it: every suggestion found is
// one line of text without a tag.

#include "FuzzCheck.h"
#include "controls/TextBoxModel.h"
#include "lists/PlainList.h"
#include "lists/TextBoxList.h"
#include "net/HttpClient.h"
#include "suggest/SuggestionHarvest.h"

#include <cstddef>
#include <cstdint>

namespace {

class FixedAnswer final : public tarnel::TextFetcher {
public:
    explicit FixedAnswer(QString answer)
        : answer_(std::move(answer))
    { }
    QString Get(const tarnel::HostAddress&, const QString&) override { return answer_; }

private:
    QString answer_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const tarnel::HostAddress host { QStringLiteral("127.0.0.1"), 1 };
    const tarnel::SuggestionSource source = (data[0] & 1) != 0 ? tarnel::BingSource(host) : tarnel::GoogleSource(host);
    FixedAnswer fetcher(QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size) - 1));

    const tarnel::PlainList keywords(QStringList { QStringLiteral("stichwort") });
    tarnel::TextBoxModel work;
    tarnel::TextBoxModel suggestions;
    const qsizetype found = tarnel::HarvestSuggestions(source, fetcher, { keywords, work, suggestions });

    const tarnel::TextBoxList list(suggestions);
    FuzzRequire(found == list.Count(), "the harvest counts the lines of the suggestion list", suggestions.text());
    for (qsizetype i = 0; i < list.Count(); ++i) {
        const QStringView line = list.LineView(i);
        FuzzRequire(!line.isEmpty() && !line.contains(u'<') && !line.contains(QChar(0)),
            "a suggestion is a line of text without a tag", line.toString());
    }
    return 0;
}
