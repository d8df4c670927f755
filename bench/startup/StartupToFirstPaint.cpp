// The program's own start-up (toolkit, FormCreate, main window) up to its first paint.

#include "../startup/QuitAfterFirstPaint.h"
#include "gui/MainWindow.h"
#include "gui/Program.h"

#include <QApplication>

int main(int /*argc*/, char* argv[])
{
    int toolkitArgc = 1;
    QApplication app(toolkitArgc, argv);
    tarnel::Program program;
    QuitAfterFirstPaint quit(program.window());
    program.window().show();
    return QApplication::exec();
}
