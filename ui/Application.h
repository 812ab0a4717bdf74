// The program around the window: its title, the user's decimal mark, the one
// place where errors become visible, and the start-up sequence.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTranslator>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "duvrel/errors.h"

class QFont;
class QLocale;
class QMessageBox;

// The title: the program file's name without its directory and without
// anything from its first "."; every character after the first lower-cased.
//   /usr/bin/CONVERT.EXE -> "Convert", /x/Sample.Tool.exe -> "Sample"
QString TitleFromPath(const QString& path);

// The locale's decimal separator when it is one byte in UTF-8, else '.'.
char DecimalMarkFrom(const QLocale& locale);

// The error box's text: the message, with "." appended when its last
// character sorts after "." (a letter, a digit, "/" and up, any non-ASCII
// character); unchanged when empty or ending in ".", a blank or "!" to "-".
QString ErrorBoxText(const std::string& message);

// What the error box shows of its text: the text in lines at most width
// pixels wide in font, broken at a blank where a line has one and anywhere
// in a run without one, every character kept. A text of more than 1,000
// characters or 20 lines shows its first 10 lines (of its first 500
// characters), a line "…" and its last 9 lines (of its last 499 characters).
QString ShownMessage(const QString& text, const QFont& font, int width);

// The fatal report's text: "<class>がモジュール <module> の <offset> で発生
// しました。\n<message>" with "." appended unless the message is empty or its
// last byte is ".". offset is printed as 8 upper-case hexadecimal digits.
QString FatalReportText(const char* class_name, const QString& module, quintptr offset,
                        const std::string& message);

// A main window as the application creates it: a top-level widget with a
// creation event, which the application fires once the window is constructed.
class TForm : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  // Bound by the window to its creation handler, if it has one.
  std::function<void(QObject* Sender)> OnCreate;
};

// The application object: one per run, made right after Qt's own.
class TApplication : public QObject {
 public:
  // Runs a modal box to its end; tests replace it to look at the box instead.
  using BoxRunner = std::function<void(QMessageBox& box)>;

  explicit TApplication(const QString& program_path);
  // Destroys the windows created through it that are still there.
  ~TApplication() override;

  const QString& Title() const { return title_; }
  char DecimalMark() const { return decimal_mark_; }
  // Reads the user's decimal mark again (at start and on every locale change).
  void ReadLocale();
  // Tests set the mark as if the user's settings had changed to it.
  void SetDecimalMark(char mark) { decimal_mark_ = mark; }

  // The create-window step: allocates a window of class Form and makes
  // reference designate it at once, so that the window's handlers can reach
  // it through reference while it is built; constructs it, then fires its
  // creation event, whose errors are presented (the window is created all
  // the same). When construction fails, reference is emptied and the error
  // goes on to the caller. The first window created becomes the main window.
  template <typename Form>
  void CreateForm(Form*& reference);
  // The first window created through CreateForm, while it exists.
  TForm* MainForm() const { return main_form_; }

  // Shows an error: nothing for EAbort, else the modal error box.
  void HandleException(const duvrel::Exception& error) noexcept;
  // The error box for one error, ready to be run.
  std::unique_ptr<QMessageBox> CreateErrorBox(const duvrel::Exception& error) const;
  void SetBoxRunner(BoxRunner runner) { runner_ = std::move(runner); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The part of the create-window step after construction.
  void Created(TForm* form);

  QString title_;
  char decimal_mark_ = '.';
  QTranslator qt_translations_;
  BoxRunner runner_;
  QPointer<TForm> main_form_;
  QList<QPointer<TForm>> forms_;
};

extern TApplication* Application;

// Runs one handler of the window. Qt is not exception-safe, so nothing may
// leave a handler: an error ends the handler here and is presented.
template <typename F>
void Guarded(F&& handler) noexcept {
  try {
    handler();
  } catch (const duvrel::Exception& error) {
    Application->HandleException(error);
  } catch (const std::exception& error) {
    Application->HandleException(duvrel::Exception(error.what()));
  }
}

template <typename Form>
void TApplication::CreateForm(Form*& reference) {
  static_assert(std::is_base_of_v<TForm, Form>, "a main window is a TForm");
  void* memory = ::operator new(sizeof(Form));
  reference = static_cast<Form*>(memory);
  try {
    new (memory) Form();
  } catch (...) {
    reference = nullptr;
    ::operator delete(memory);
    throw;
  }
  Created(reference);
}

// The whole program: start-up, the event loop, the end. create_forms creates
// the program's windows through the application object (the first one is the
// main window). Returns the exit code.
int RunProgram(int argc, char** argv, const std::function<void(TApplication&)>& create_forms);
