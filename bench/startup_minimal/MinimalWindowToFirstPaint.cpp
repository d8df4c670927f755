// The yardstick for the program's start-up: the smallest Qt Widgets window with one
// text box, up to its first paint.

#include "../startup/QuitAfterFirstPaint.h"

#include <QApplication>
#include <QPlainTextEdit>

int main(int /*argc*/, char* argv[])
{
    int toolkitArgc = 1;
    QApplication app(toolkitArgc, argv);
    QPlainTextEdit window;
    QuitAfterFirstPaint quit(window);
    window.show();
    return QApplication::exec();
}
