/*
 * Builds an answer's head and body from the pieces libcurl passes to two static callbacks. Either
 * callback returns 0 to end the transfer, with the reason kept in stop_. An exception must not
 * pass through the C library, so it is stored in failure_ until rethrowIfFailed() throws it again
 * on the caller's side.
 */
#include "platform/http/Transfer.h"

namespace tarnel::http {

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
        // Counted before the test: with a limit of 10, ten bytes pass, and the piece that brings
        // the eleventh is not stored.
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
    // The limit applies to the line without its CR LF.
    if (line.size() > MaxLineBytes) {
        stop_ = Stop::LongLine;
        return false;
    }
    if (const std::optional<int> status = ParseStatusLine(line)) {
        // Each status line starts a head of its own; after a 1xx the real one follows.
        head_ = AnswerHead { *status, {} };
        headComplete_ = false;
        return true;
    }
    if (line.isEmpty()) {
        // A blank line after a 1xx status ends only an interim head, so onHead_ is not told of it.
        if (head_.status >= 200)
            endHead();
        return true;
    }
    // Tested after the blank line, and only once a header exists that the continuation can extend.
    if ((line.startsWith(' ') || line.startsWith('\t')) && !head_.headers.isEmpty()) {
        // A folded continuation of the previous header line.
        head_.headers.last().second += ' ' + line.trimmed().toByteArray();
        return true;
    }
    // A line that does not parse as a header is skipped without ending the transfer.
    if (std::optional<std::pair<QByteArray, QByteArray>> header = ParseHeaderLine(line))
        head_.headers.append(std::move(*header));
    return true;
}

void Transfer::endHead()
{
    headComplete_ = true;
    // Bodies of redirects and errors are dropped but still counted. This is set before onHead_
    // runs; an exception from there is caught in OnHeaderLine and stops the transfer.
    keepBody_ = head_.status >= 200 && head_.status <= 299 && !IsRedirect(head_);
    if (onHead_)
        onHead_(head_);
}

} // namespace tarnel::http
