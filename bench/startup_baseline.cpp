// The least Qt Widgets program that does what textdice's start-up does: a
// window of the same size and title showing one line of Japanese text in a
// Japanese gothic font. The yardstick for textdice's start-up time and memory.
#include "form/form1.h"

#include <QApplication>
#include <QLabel>

namespace {

QString ToQString(std::u16string_view text) {
    return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

} // namespace

int main(int argc, char **argv) {
    using namespace textdice::form;
    QApplication app(argc, argv);
    QLabel window(ToQString(ControlNamed("Label1").Caption));
    window.setFont(QFont(QStringLiteral("IPAGothic"), Form1Font.PointSize));
    window.setWindowTitle(ToQString(Form1Caption));
    window.setFixedSize(ClientRect().Width, ClientRect().Height);
    window.show();
    return QApplication::exec();
}
