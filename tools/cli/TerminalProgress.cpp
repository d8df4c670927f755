/*
 * Keeps a one-line progress display and passes an interrupt on to the harvest. The callbacks store
 * the latest counts and call draw, which builds the text with Line and overwrites the previous
 * one. begin must come first, since it starts the clock behind the time estimate. step and
 * keepAlive return false once Interrupted is set, whether or not anything is drawn.
 */
#include "TerminalProgress.h"

#include "TextOutput.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace tarnel::cli {

volatile std::sig_atomic_t Interrupted = 0;

namespace {

constexpr int BarWidth = 20;
// Redraws while waiting come at most this often, so a fast run writes little.
constexpr qint64 RedrawMs = 200;

// The terminal's width in characters; 80 when it does not say.
int terminalWidth(std::FILE* stream)
{
    winsize size{};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace

TerminalProgress::TerminalProgress(std::FILE* stream, bool draw)
    : stream_(stream)
    , draw_(draw)
{ }

QString TerminalProgress::Line(int done, int total, int found, int failures, qint64 secondsLeft, const QString& note)
{
    // Multiplied in 64 bits so that large counts do not overflow: 12 of 40 gives 20 * 12 / 40 = 6
    // filled places. A total of 0 leaves the bar empty instead of dividing by zero.
    const int filled = total > 0 ? static_cast<int>(qint64(BarWidth) * done / total) : 0;
    QString line = u'[' + QString(filled, u'#') + QString(BarWidth - filled, u'.') + QStringLiteral("]  ")
        + QStringLiteral("%1/%2 Keywords · %3 gefunden").arg(done).arg(total).arg(found);
    if (failures > 0)
        line += QStringLiteral(" · %1 fehlgeschlagen").arg(failures);
    if (secondsLeft >= 0)
        line += QStringLiteral(" · noch %1:%2").arg(secondsLeft / 60).arg(secondsLeft % 60, 2, 10, QChar(u'0'));
    if (!note.isEmpty())
        line += QStringLiteral(" · ") + note;
    return line;
}

void TerminalProgress::begin(int total)
{
    total_ = total;
    done_ = 0;
    found_ = 0;
    failures_ = 0;
    clock_.start();
    draw(true);
}

bool TerminalProgress::step(int index, const QString&, int found)
{
    if (Interrupted)
        return false;
    done_ = index;
    found_ = found;
    draw(true);
    return true;
}

void TerminalProgress::failed(int failures)
{
    failures_ = failures;
    draw(true);
}

bool TerminalProgress::keepAlive()
{
    if (Interrupted)
        return false;
    draw(false);
    return true;
}

void TerminalProgress::note(const QString& text)
{
    note_ = text;
    draw(true);
}

void TerminalProgress::end()
{
    if (draw_ && drawnWidth_ > 0) {
        // "%*s" pads the empty string to the drawn width, which blanks the line; the last "\r"
        // puts the cursor back at its start.
        std::fprintf(stream_, "\r%*s\r", static_cast<int>(drawnWidth_), "");
        std::fflush(stream_);
    }
    drawnWidth_ = 0;
}

// A forced draw skips the waiting time between redraws. The time left is rounded up to whole
// seconds: 12 of 40 keywords in 6200 ms leave 6200 * 28 / 12 = 14466 ms, shown as 15 seconds.
void TerminalProgress::draw(bool force)
{
    if (!draw_)
        return;
    const qint64 now = clock_.isValid() ? clock_.elapsed() : 0;
    if (!force && lastDrawMs_ >= 0 && now - lastDrawMs_ < RedrawMs)
        return;
    lastDrawMs_ = now;
    // The time left, from the pace of the keywords done so far.
    const qint64 secondsLeft = done_ > 0 ? (now * (total_ - done_) / done_ + 999) / 1000 : -1;
    QString line = Line(done_, total_, found_, failures_, secondsLeft, note_);
    // Longer than the terminal, the line would wrap and the "\r" redraw would scroll.
    const qsizetype width = terminalWidth(stream_) - 1;
    if (line.size() > width)
        line.truncate(std::max<qsizetype>(width, 0));
    const qsizetype shown = line.size();
    // "\r" erases nothing, so a shorter line is filled with blanks to cover the old one's end.
    if (shown < drawnWidth_)
        line += QString(drawnWidth_ - shown, u' ');
    tools::WriteText(stream_, u'\r' + line);
    // Grows until end() resets it, so that end() blanks the widest line drawn.
    drawnWidth_ = std::max(drawnWidth_, shown);
}

} // namespace tarnel::cli
