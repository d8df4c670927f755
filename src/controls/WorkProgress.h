#pragma once

#include <QString>

namespace tarnel {

// Where a long run of work (a harvest) reports how far it is, and learns whether the
// user wants it to stop. The work stays on the one thread and in its order; the host
// uses these calls to keep its window alive and to offer "Abbrechen".
class WorkProgress {
public:
    virtual ~WorkProgress() = default;

    // A run of `total` steps begins.
    virtual void begin(int total) = 0;
    // Step `index` (from 0) is about to start on `keyword`, with `found` results so far.
    // Returns false when the user has cancelled: the work ends before this step, as if
    // the list had ended there.
    virtual bool step(int index, const QString& keyword, int found) = 0;
    // A request of the run has failed; `failures` of them so far. Shown beside the
    // found count from now on.
    virtual void failed(int failures) = 0;
    // Called again and again while a step waits on the network. Returns false when the
    // user has cancelled: the waiting request is ended at once.
    virtual bool keepAlive() = 0;
    // A line beside the step while the run waits on purpose, such as a countdown; an
    // empty text removes it. Hosts that show nothing ignore it.
    virtual void note(const QString& text) { (void)text; }
    // The run has ended, cancelled or not.
    virtual void end() = 0;
};

// For hosts that show nothing and never cancel.
class NoWorkProgress final : public WorkProgress {
public:
    void begin(int) override {}
    bool step(int, const QString&, int) override { return true; }
    void failed(int) override {}
    bool keepAlive() override { return true; }
    void end() override {}
};

// Passes every call on to another progress and remembers whether the user cancelled,
// so that the caller can tell how the run ended.
class CancelWatch final : public WorkProgress {
public:
    explicit CancelWatch(WorkProgress& inner)
        : inner_(inner)
    { }

    void begin(int total) override { inner_.begin(total); }
    bool step(int index, const QString& keyword, int found) override
    {
        return noted(inner_.step(index, keyword, found));
    }
    void failed(int failures) override { inner_.failed(failures); }
    bool keepAlive() override { return noted(inner_.keepAlive()); }
    void note(const QString& text) override { inner_.note(text); }
    void end() override { inner_.end(); }

    // The user refused a step or the waiting of this run.
    bool cancelled() const { return cancelled_; }

private:
    bool noted(bool goOn)
    {
        cancelled_ = cancelled_ || !goOn;
        return goOn;
    }

    WorkProgress& inner_; // the progress the user sees
    bool cancelled_ = false; // a call returned false
};

// One run from begin() to end(): end() comes on every way out, also when the work throws.
class WorkProgressRun {
public:
    WorkProgressRun(WorkProgress& progress, int total)
        : progress_(progress)
    {
        progress_.begin(total);
    }
    ~WorkProgressRun() { progress_.end(); }
    WorkProgressRun(const WorkProgressRun&) = delete;
    WorkProgressRun& operator=(const WorkProgressRun&) = delete;

private:
    WorkProgress& progress_;
};

} // namespace tarnel
