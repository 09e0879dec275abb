// The least Qt Widgets program that does what textdice's start-up does: a
// window of the same size and title showing one line of Japanese text in a
// Japanese gothic font. The yardstick for textdice's start-up time and memory.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("テキストからポルメナ　Ver.1.01　ぬめろ"));
    window.setFont(QFont(QStringLiteral("IPAGothic"), 9));
    window.setWindowTitle(QStringLiteral("ポルメナ"));
    window.setFixedSize(490, 175);
    window.show();
    return QApplication::exec();
}
