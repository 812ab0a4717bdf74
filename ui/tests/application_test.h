#pragma once

#include <QObject>

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void titleFromPath_data();
  void titleFromPath();
  void errorBoxText_data();
  void errorBoxText();
  void errorBoxLooksRight();
  void longMessageFitsTheScreen();
  void abortIsSilent();
  void otherExceptionsArePresentedToo();
  void fatalReportText_data();
  void fatalReportText();
  void decimalMark_data();
  void decimalMark();
};
