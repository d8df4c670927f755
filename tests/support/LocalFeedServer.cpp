/*
 * Runs feed_server.py as a child process for the life of the object and exchanges data with it
 * through files. The constructor spawns the child and waits until its port number appears in
 * state_; baseUrl() builds on that port, and the two log readers parse files of the same folder.
 * For HTTPS the certificate has to be made before the spawn, since its path goes on the command
 * line. The destructor kills and reaps the child.
 */
#include "support/LocalFeedServer.h"

#include <QFile>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace tarnel::test {

namespace {

// Starts a program with its output thrown away.
pid_t spawn(const std::vector<std::string>& args)
{
    // The pointers refer into args, which outlives the call; posix_spawnp wants a mutable array
    // ended by a null pointer.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number instead of setting errno.
    if (failed != 0)
        throw std::runtime_error("cannot start " + args[0]);
    return pid;
}

int runToEnd(const std::vector<std::string>& args)
{
    int status = 0;
    waitpid(spawn(args), &status, 0);
    // A program ended by a signal has no exit status; -1 makes it fail a caller's test for 0 as
    // well.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string local(const QString& path)
{
    return path.toStdString();
}

} // namespace

LocalFeedServer::LocalFeedServer(Scheme scheme) : scheme_(scheme)
{
    // Debian's interpreter directly: a version manager's shim in PATH costs seconds a start.
    const std::string python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? "/usr/bin/python3" : "python3";
    std::vector<std::string> args{python, TARNEL_TEST_DATA "/../support/feed_server.py", "--root", local(files_.path()),
                                  "--state", local(state_.path())};
    if (scheme_ == Scheme::Https) {
        // -nodes leaves the key unencrypted, so nothing asks for a passphrase. The address stands
        // in subjectAltName because clients match an IP address against that entry.
        const int made = runToEnd({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                   "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                                   "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", local(state_.file(QStringLiteral("key.pem"))),
                                   "-out", local(caFile())});
        if (made != 0)
            throw std::runtime_error("openssl could not make a certificate");
        args.insert(args.end(), {"--cert", local(caFile()), "--key", local(state_.file(QStringLiteral("key.pem")))});
    }
    pid_ = spawn(args);
    // Up to 200 rounds, with 50 ms of sleep while the file is missing: about 10 seconds. port_
    // stays 0 until a number has been read.
    for (int waited = 0; waited < 200 && port_ == 0; ++waited) {
        QFile portFile(state_.file(QStringLiteral("port")));
        if (portFile.open(QIODevice::ReadOnly))
            port_ = portFile.readAll().toInt();
        else
            QThread::msleep(50);
    }
    if (port_ == 0) {
        // No destructor runs for an object whose constructor throws, so the child is killed and
        // reaped here.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        throw std::runtime_error("feed server did not start");
    }
}

LocalFeedServer::~LocalFeedServer()
{
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

QString LocalFeedServer::baseUrl() const
{
    return (scheme_ == Scheme::Https ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:"))
        + QString::number(port_);
}

QString LocalFeedServer::caFile() const
{
    return state_.file(QStringLiteral("cert.pem"));
}

QList<QByteArray> LocalFeedServer::requestHeads() const
{
    QFile log(state_.file(QStringLiteral("heads.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> heads;
    // Each head is one line of Base64, so the line breaks inside a head cannot split it. The empty
    // piece behind the last newline is skipped.
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (!line.isEmpty())
            heads.append(QByteArray::fromBase64(line));
    }
    return heads;
}

QStringList LocalFeedServer::requests() const
{
    QFile log(state_.file(QStringLiteral("requests.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace tarnel::test
