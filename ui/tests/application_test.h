/*
 * Holds the checks for window titles, error boxes and fatal reports; Qt Test runs the private
 * slots in declaration order, and a slot ending in _data supplies rows for its namesake.
 */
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
  void shownMessage_data();
  void shownMessage();
  void longMessageFitsTheScreen_data();
  void longMessageFitsTheScreen();
  void abortIsSilent();
  void otherExceptionsArePresentedToo();
  void fatalReportText_data();
  void fatalReportText();
  void fatalReportWithoutDisplay_data();
  void fatalReportWithoutDisplay();
  void decimalMark_data();
  void decimalMark();
};
