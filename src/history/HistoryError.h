#pragma once

#include "platform/AppError.h"

namespace tarnel {

// A failure of the history, with the German message for the user. The program goes on
// without the history after any of them; kind() tells which it was.
class HistoryError : public AppError {
public:
    enum class Kind {
        Busy, // the other program held the history longer than the busy timeout
        Unwritable, // full disk, read-only file or folder, input/output error
        Damaged, // the file was damaged: moved aside and a new history begun, or (found by
                 // a reader) left for the next run to set aside
        TooNew, // the file comes from a later version of Tarnel and was left untouched
        Failed, // anything else SQLite reported
    };

    HistoryError(Kind kind, QString message)
        : AppError(std::move(message))
        , kind_(kind)
    { }

    Kind kind() const noexcept { return kind_; }

private:
    Kind kind_;
};

} // namespace tarnel
