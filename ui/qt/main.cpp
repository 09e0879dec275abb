// textdice: the window. Takes no arguments of its own (Qt's are accepted).
#include "ui/qt/main_window.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("textdice"));
    QApplication::setDesktopFileName(QStringLiteral("invalid.textdice.textdice"));
    textdice::ui::Form1 form;
    form.show();
    return QApplication::exec();
}
