#pragma once

#include "net/http/AnswerHead.h"

#include <QByteArray>

#include <cstddef>
#include <exception>
#include <functional>

namespace tarnel::http {

// Collects one answer while libcurl receives it and stops the transfer where the
// client's limits are crossed. The callbacks never let an exception out: a failure is
// kept and rethrown by rethrowIfFailed() once curl_easy_perform has returned.
class Transfer {
public:
    // A longer status or header line fails the fetch.
    static constexpr qsizetype MaxLineBytes = 16384;

    enum class Stop { None, LongLine, BodyTooLarge, Failed };

    // onHead sees the final head (1xx heads are passed over) before any of its body.
    Transfer(qint64 maxBodyBytes, std::function<void(const AnswerHead&)> onHead);

    static size_t OnHeaderLine(char* data, size_t size, size_t count, void* self) noexcept;
    static size_t OnBodyBytes(char* data, size_t size, size_t count, void* self) noexcept;

    Stop stop() const { return stop_; }
    void rethrowIfFailed() const;
    bool headComplete() const { return headComplete_; }
    const AnswerHead& head() const { return head_; }
    // The body of a 2xx answer that is no redirect; the body of any other is discarded.
    const QByteArray& body() const { return body_; }

private:
    bool takeHeaderLine(QByteArrayView line);
    void endHead();

    qint64 maxBodyBytes_;
    std::function<void(const AnswerHead&)> onHead_;
    AnswerHead head_;
    bool headComplete_ = false;
    // The last line of the head was a header, which a folded line may continue.
    bool foldTarget_ = false;
    bool keepBody_ = false;
    qint64 bodyBytes_ = 0;
    QByteArray body_;
    Stop stop_ = Stop::None;
    std::exception_ptr failure_;
};

} // namespace tarnel::http
