// One test program for the window and the application around it, run on
// Qt's offscreen platform (see CMakeLists.txt).
#include <QApplication>
#include <QTest>

#include "Application.h"
#include "application_test.h"
#include "form_test.h"
#include "test_application.h"

int main(int argc, char** argv) {
  TestApplication application(argc, argv);

  int failures = 0;
  {
    ApplicationTest test;
    failures += QTest::qExec(&test, argc, argv);
  }
  {
    FormTest test;
    failures += QTest::qExec(&test, argc, argv);
  }
  return failures == 0 ? 0 : 1;
}
