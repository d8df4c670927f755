/*
 * Forks the test process so that an action runs in a copy of it, and turns the way that copy ended
 * into a value for the parent. One function reports through the exit status alone; the other
 * carries UTF-8 text through a pipe and falls back to a message when a signal ended the child.
 */
#include "support/ChildProcess.h"

#include <QByteArray>

#include <exception>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnel::test {

int InChild(const std::function<int()>& action)
{
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = action();
        } catch (...) {
            code = 98;
        }
        // _exit skips the exit handlers and stdio buffers copied from the parent, which exit would
        // run and flush a second time.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // An action killed by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

QString TextFromChild(const std::function<QString()>& action)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return QStringLiteral("(no pipe)");
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        QByteArray text;
        try {
            text = action().toUtf8();
        } catch (const std::exception& e) {
            text = QByteArray("(exception: ") + e.what() + ')';
        } catch (...) {
            text = "(exception)";
        }
        for (qsizetype sent = 0; sent < text.size();) {
            const ssize_t n = write(pipeEnds[1], text.constData() + sent, static_cast<size_t>(text.size() - sent));
            if (n <= 0)
                break;
            sent += n;
        }
        _exit(0);
    }
    // While the parent keeps its own copy of the write end, read never reports the end of the text
    // and the loop below would not finish.
    close(pipeEnds[1]);
    QByteArray text;
    char buffer[4096];
    // Reading comes before waitpid: a child with more text than the pipe holds blocks in write
    // until it is read, and would never exit.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status))
        return QStringLiteral("(child ended by signal %1)").arg(WTERMSIG(status));
    return QString::fromUtf8(text);
}

void DropRoot()
{
    // The group goes first, since after setuid the process has lost the right to change it.
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        _exit(97);
}

} // namespace tarnel::test
