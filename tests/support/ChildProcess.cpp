#include "support/ChildProcess.h"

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
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void DropRoot()
{
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        _exit(97);
}

} // namespace tarnel::test
