// The program around the window as the window's test programs run it: Qt's
// application and ours, under a fixed program name, with the Japanese face
// that the error boxes use, so that every test sees the same start-up.
#pragma once

#include <QApplication>
#include <QFont>

#include "Application.h"

class TestApplication {
 public:
  TestApplication(int& argc, char** argv)
      : qt_(argc, argv), application_(u"/usr/local/bin/duvrel"_qs) {
    QFont font;
    font.setFamilies({u"IPAPGothic"_qs});
    QApplication::setFont(font);
  }

 private:
  QApplication qt_;
  TApplication application_;
};
