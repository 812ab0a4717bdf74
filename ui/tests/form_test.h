/*
 * Declares a Qt Test case whose private slots are found through the meta-object system and run in
 * declaration order on one object.
 */
#pragma once

#include <QObject>
#include <QStringList>

class FormTest : public QObject {
  Q_OBJECT

 private slots:
  /* Runs before each test function, and again before each data row of one. */
  void init();
  void cleanup();

  void opensShowingSeven();
  void layoutAsDesigned();
  /* Not a test itself: Qt Test pairs it by name with accessibleNames(), which then runs once per
     row added here, so rename both together. */
  void accessibleNames_data();
  void accessibleNames();
  void patternsFitTheirFields();
  void commands_data();
  void commands();
  void failures_data();
  void failures();
  void signallingNanFromHexKeepsTheFields();
  void unknownTagOnlyRefreshes();
  void enterInFields_data();
  void enterInFields();
  void buttonsByKeyboard_data();
  void buttonsByKeyboard();
  void mouseClickOnButton();
  void focusBackKeepsCaretAndSelection_data();
  void focusBackKeepsCaretAndSelection();
  void selectionShowsOnlyWithTheFocus_data();
  void selectionShowsOnlyWithTheFocus();
  void tabCycle();
  void tabFromMouseFocusedBinary();
  void arrowKeysWalkTheWindow_data();
  void arrowKeysWalkTheWindow();
  void scrollBarsBelowTheLayoutSize();
  void layoutStaysLeftToRight();
  void closeButtonClosesTheWindow();
  void megabyteOfText_data();
  void megabyteOfText();
  void commandSpeed();

 private:
  /* Outlives a single test, since one object serves the whole run. */
  QStringList boxes_;
};
