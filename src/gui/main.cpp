#include "gui/MainWindow.h"
#include "gui/Program.h"
#include "platform/FileSystem.h"

#include <QApplication>

int main(int /*argc*/, char* argv[])
{
    // A file-size limit must end a save with "Stream-Schreibfehler", not end the program.
    tarnel::KeepRunningPastFileSizeLimit();
    // The program reads no command line: the toolkit sees only the program's name.
    int toolkitArgc = 1;
    QApplication app(toolkitArgc, argv);
    tarnel::Program program;
    program.window().show();
    return QApplication::exec();
}
