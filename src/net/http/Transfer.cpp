#include "net/http/Transfer.h"

namespace tarnel::http {

namespace {

// Joins a folded line's text to the value so far with one blank; a fold of nothing but
// blanks adds nothing, so that a value made only of folds stays empty.
void AppendFold(QByteArray& value, QByteArrayView more)
{
    if (more.isEmpty())
        return;
    if (!value.isEmpty())
        value += ' ';
    value += more;
}

} // namespace

Transfer::Transfer(qint64 maxBodyBytes, std::function<void(const AnswerHead&)> onHead)
    : maxBodyBytes_(maxBodyBytes)
    , onHead_(std::move(onHead))
{ }

void Transfer::rethrowIfFailed() const
{
    if (failure_)
        std::rethrow_exception(failure_);
}

size_t Transfer::OnHeaderLine(char* data, size_t size, size_t count, void* self) noexcept
{
    auto* transfer = static_cast<Transfer*>(self);
    const size_t bytes = size * count;
    try {
        return transfer->takeHeaderLine(QByteArrayView(data, static_cast<qsizetype>(bytes))) ? bytes : 0;
    } catch (...) {
        transfer->failure_ = std::current_exception();
        transfer->stop_ = Stop::Failed;
        return 0;
    }
}

size_t Transfer::OnBodyBytes(char* data, size_t size, size_t count, void* self) noexcept
{
    auto* transfer = static_cast<Transfer*>(self);
    const size_t bytes = size * count;
    try {
        transfer->bodyBytes_ += static_cast<qint64>(bytes);
        // Also a discarded body counts: an endless one must not keep the fetch busy.
        if (transfer->bodyBytes_ > transfer->maxBodyBytes_) {
            transfer->stop_ = Stop::BodyTooLarge;
            return 0;
        }
        if (transfer->keepBody_)
            transfer->body_.append(data, static_cast<qsizetype>(bytes));
        return bytes;
    } catch (...) {
        transfer->failure_ = std::current_exception();
        transfer->stop_ = Stop::Failed;
        return 0;
    }
}

bool Transfer::takeHeaderLine(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    // libcurl passes the trailer fields after a chunked body here too. They are no
    // headers: once the head has ended, no line changes it.
    if (headComplete_)
        return true;
    if (line.size() > MaxLineBytes) {
        stop_ = Stop::LongLine;
        return false;
    }
    if (const std::optional<int> status = ParseStatusLine(line)) {
        // Each status line starts a head of its own; after a 1xx the real one follows.
        head_ = AnswerHead { *status, {} };
        foldTarget_ = false;
        return true;
    }
    if (line.isEmpty()) {
        if (head_.status >= 200)
            endHead();
        return true;
    }
    if (line.startsWith(' ') || line.startsWith('\t')) {
        // A folded line continues the header line before it; one that follows the status
        // line or a line that was no header continues nothing and is dropped with it.
        if (foldTarget_)
            AppendFold(head_.headers.last().second, line.trimmed());
        return true;
    }
    std::optional<std::pair<QByteArray, QByteArray>> header = ParseHeaderLine(line);
    foldTarget_ = header.has_value();
    if (header)
        head_.headers.append(std::move(*header));
    return true;
}

void Transfer::endHead()
{
    headComplete_ = true;
    keepBody_ = head_.status >= 200 && head_.status <= 299 && !IsRedirect(head_);
    if (onHead_)
        onHead_(head_);
}

} // namespace tarnel::http
