#pragma once

#include "controls/WorkProgress.h"

#include <QElapsedTimer>
#include <QString>

#include <csignal>
#include <cstdio>

namespace tarnel::cli {

// Set by the SIGINT handler (and nothing else there): the run is to end at once and
// write what it has.
extern volatile std::sig_atomic_t Interrupted;

// The progress of a harvest on a terminal: one line, redrawn in place with "\r",
// "[#######.......]  12/40 Keywords · 230 gefunden · noch 0:15", removed at the end.
// Without a terminal (or when told to be quiet) it draws nothing. Either way it ends
// the harvest once Interrupted is set: the next step is refused, and a request that
// waits on the network ends at once.
class TerminalProgress final : public WorkProgress {
public:
    // Draws on `stream` only when `draw` is true.
    TerminalProgress(std::FILE* stream, bool draw);

    void begin(int total) override;
    bool step(int index, const QString& keyword, int found) override;
    void failed(int failures) override;
    bool keepAlive() override;
    void note(const QString& text) override;
    void end() override;

    // The line for a point of the run: `done` of `total` keywords begun, `found` lines,
    // `failures` failed requests, the seconds left (negative: not known yet), a note.
    static QString Line(int done, int total, int found, int failures, qint64 secondsLeft, const QString& note);

private:
    void draw(bool force);

    std::FILE* stream_;
    bool draw_;
    int total_ = 0;
    int done_ = 0;
    int found_ = 0;
    int failures_ = 0;
    QString note_;
    QElapsedTimer clock_;
    qint64 lastDrawMs_ = -1;
    qsizetype drawnWidth_ = 0; // characters on the line now, for clearing it
};

} // namespace tarnel::cli
