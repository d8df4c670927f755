// The yardstick for the program's start-up: the smallest Qt Widgets window with one
// text box, up to its first paint. By default it has the main window's client area
// (680 × 438): filling the first frame costs in proportion to the window's area, and a
// smaller yardstick would measure pixels rather than start-up work. With
// --natural-size it keeps the size Qt gives it, for comparison.

#include "../startup/QuitAfterFirstPaint.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <cstring>

int main(int argc, char* argv[])
{
    const bool naturalSize = argc > 1 && std::strcmp(argv[1], "--natural-size") == 0;
    int toolkitArgc = 1;
    QApplication app(toolkitArgc, argv);
    QPlainTextEdit window;
    if (!naturalSize)
        window.resize(680, 438);
    QuitAfterFirstPaint quit(window);
    window.show();
    return QApplication::exec();
}
