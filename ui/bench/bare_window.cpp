// The yardstick: a plain Qt window as large as the converter window, showing
// one line of Japanese text in the same faces. With --probe it prints the time
// of its first frame and ends.
#include <QApplication>
#include <QLabel>

#include "first_frame.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                    QStringLiteral("IPAPGothic")});
  font.setPixelSize(21);
  QApplication::setFont(font);
  QWidget window;
  window.setWindowTitle(QStringLiteral("実数の内部表現"));
  QLabel label(QStringLiteral("実数の内部表現"), &window);
  label.setGeometry(12, 21, 740, 50);
  window.move(250, 201);
  window.resize(776, 346);
  if (QCoreApplication::arguments().contains(QStringLiteral("--probe"))) {
    new FirstFrameProbe(&label);
  }
  window.show();
  return QApplication::exec();
}
