#include "platform/qt/MainWindow.h"
#include "platform/qt/Program.h"

#include <QApplication>

#include <csignal>

int main(int /*argc*/, char* argv[])
{
    // A file-size limit must end a save with "Stream-Schreibfehler", not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // The program reads no command line: the toolkit sees only the program's name.
    int toolkitArgc = 1;
    QApplication app(toolkitArgc, argv);
    tarnel::Program program;
    program.window().show();
    return QApplication::exec();
}
