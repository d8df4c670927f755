#pragma once

#include "controls/WorkProgress.h"

#include <vector>

namespace tarnel::test {

// Records the steps and cancels, as "Abbrechen" in the dialog does, while the request
// of keyword index cancelAt (or a later one) waits on the network.
class CancelWhileWaiting final : public WorkProgress {
public:
    explicit CancelWhileWaiting(int cancelAt)
        : cancelAt_(cancelAt)
    { }

    void begin(int) override { ++begun; }
    bool step(int index, const QString&, int) override
    {
        current_ = index;
        steps.push_back(index);
        return !cancelled_;
    }
    void failed(int failed) override { failures = failed; }
    bool keepAlive() override
    {
        ++keepAlives;
        if (current_ >= cancelAt_)
            cancelled_ = true;
        return !cancelled_;
    }
    void end() override { ++ended; }

    std::vector<int> steps;
    int keepAlives = 0;
    // The failures reported last.
    int failures = 0;
    int begun = 0;
    int ended = 0;

private:
    int cancelAt_;
    int current_ = -1;
    bool cancelled_ = false;
};

} // namespace tarnel::test
