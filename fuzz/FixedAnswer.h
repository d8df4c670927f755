#pragma once

// A suggestion service that gives every request the same answer, for the targets that
// run a harvest over one answer.

#include "net/HttpClient.h"

#include <QString>

#include <utility>

class FixedAnswer final : public tarnel::TextFetcher {
public:
    explicit FixedAnswer(QString answer)
        : answer_(std::move(answer))
    { }
    QString Get(const tarnel::HostAddress&, const QString&) override { return answer_; }

private:
    QString answer_;
};
