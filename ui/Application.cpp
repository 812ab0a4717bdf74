#include "Application.h"

#include <dlfcn.h>

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QWidget>

TApplication* Application = nullptr;

namespace {

// What an error box shows of a long message. A conversion error quotes the
// user's whole text, which may be megabytes long and may hold no place where
// a line can break; the box then shows the start and the end of the message
// with an ellipsis between, so that it fits the screen and the fixed words at
// the end stay readable. The error itself keeps its full message.
constexpr qsizetype kShownHead = 32;
constexpr qsizetype kShownTail = 48;

QString ElideMiddle(const QString& text) {
  if (text.size() <= kShownHead + kShownTail + 1) return text;
  qsizetype head = kShownHead;
  qsizetype tail_start = text.size() - kShownTail;
  if (text[head - 1].isHighSurrogate()) --head;  // never split a character
  if (text[tail_start].isLowSurrogate()) ++tail_start;
  return text.left(head) + QChar(0x2026) + text.mid(tail_start);
}

}  // namespace

QString TitleFromPath(const QString& path) {
  QString name = path.mid(path.lastIndexOf(u'/') + 1);
  if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) name.truncate(dot);
  if (name.isEmpty()) return name;
  const qsizetype first = name[0].isHighSurrogate() && name.size() > 1 ? 2 : 1;
  return name.left(first) + name.mid(first).toLower();
}

char DecimalMarkFrom(const QLocale& locale) {
  const QByteArray mark = locale.decimalPoint().toUtf8();
  return mark.size() == 1 ? mark[0] : '.';
}

QString ErrorBoxText(const std::string& message) {
  QString text = QString::fromUtf8(message);
  if (text.isEmpty()) return text;
  // The last whole character: any non-ASCII one sorts after ".", an ASCII
  // one by its code.
  const char16_t last = text.back().unicode();
  if (last > u'.') text += u'.';
  return text;
}

QString FatalReportText(const char* class_name, const QString& module, quintptr offset,
                        const std::string& message) {
  const bool needs_dot = !message.empty() && message.back() != '.';
  return u"%1がモジュール %2 の %3 で発生しました。\n%4%5"_qs.arg(
      QString::fromUtf8(class_name), module,
      u"%1"_qs.arg(offset, 8, 16, QLatin1Char('0')).toUpper(), QString::fromUtf8(message),
      needs_dot ? u"."_qs : QString());
}

TApplication::TApplication(const QString& program_path) : title_(TitleFromPath(program_path)) {
  Application = this;
  ReadLocale();
  // Qt's own texts (a field's context menu, the boxes' buttons) in the
  // user's language, from the translations that Qt installs.
  if (qt_translations_.load(QLocale::system(), u"qt"_qs, u"_"_qs,
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&qt_translations_);
  }
  QApplication::setWindowIcon(QIcon(u":/icons/mainicon.png"_qs));
  qApp->installEventFilter(this);
}

TApplication::~TApplication() {
  for (const QPointer<TForm>& form : forms_) delete form.data();
  if (Application == this) Application = nullptr;
}

void TApplication::ReadLocale() { decimal_mark_ = DecimalMarkFrom(QLocale::system()); }

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
  // Qt announces a changed system locale to the application object; the
  // next conversion uses the new mark.
  if (watched == qApp && event->type() == QEvent::LocaleChange) ReadLocale();
  return false;
}

std::unique_ptr<QMessageBox> TApplication::CreateErrorBox(const duvrel::Exception& error) const {
  QWidget* owner = QApplication::activeWindow();
  if (!owner) owner = main_form_;
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, title_,
                                           ElideMiddle(ErrorBoxText(error.Message())),
                                           QMessageBox::Ok, owner);
  box->setTextFormat(Qt::PlainText);  // the user's text is quoted: no markup
  box->setWindowModality(Qt::ApplicationModal);
  box->setLayoutDirection(Qt::LeftToRight);
  return box;
}

void TApplication::HandleException(const duvrel::Exception& error) noexcept {
  try {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    if (dynamic_cast<const duvrel::EAbort*>(&error)) return;
    const std::unique_ptr<QMessageBox> box = CreateErrorBox(error);
    if (runner_) {
      runner_(*box);
    } else {
      box->exec();
    }
  } catch (...) {
    // Showing an error must not raise one; nothing more can be shown.
  }
}

namespace {

// C++ errors carry no faulting address: the report names the start-up
// routine in which the error surfaced, as an offset in its module.
QString ModuleOf(const void* address, quintptr* offset) {
  Dl_info info{};
  if (dladdr(address, &info) != 0 && info.dli_fname) {
    *offset = reinterpret_cast<quintptr>(address) - reinterpret_cast<quintptr>(info.dli_fbase);
    const QString path = QString::fromLocal8Bit(info.dli_fname);
    return path.mid(path.lastIndexOf(u'/') + 1);
  }
  *offset = reinterpret_cast<quintptr>(address) - 0x1000;
  const QString path = QCoreApplication::applicationFilePath();
  return path.mid(path.lastIndexOf(u'/') + 1);
}

void ShowFatalReport(const char* class_name, const std::string& message) {
  quintptr offset = 0;
  const QString module = ModuleOf(reinterpret_cast<const void*>(&RunProgram), &offset);
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8("アプリケーション エラー"),
                  FatalReportText(class_name, module, offset, message), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace

void TApplication::Created(TForm* form) {
  forms_.append(form);
  if (form->OnCreate) Guarded([form] { form->OnCreate(form); });
  if (!main_form_) main_form_ = form;
}

namespace {

enum class StartState { kNormal, kMaximized, kMinimized };

// There is no start-up window state on Linux that a launcher hands over, so
// the requested state comes as an option.
StartState RequestedState(const QStringList& arguments) {
  if (arguments.contains(u"--maximized"_qs)) return StartState::kMaximized;
  if (arguments.contains(u"--minimized"_qs)) return StartState::kMinimized;
  return StartState::kNormal;
}

}  // namespace

int RunProgram(int argc, char** argv, const std::function<void(TApplication&)>& create_forms) {
  QApplication qt(argc, argv);
  QApplication::setApplicationName(u"duvrel"_qs);
  // Lets a Wayland compositor match the window with its menu entry and icon.
  QGuiApplication::setDesktopFileName(u"io.github.duvrel.duvrel"_qs);
  try {
    // The application object also shows the error boxes, so the window's
    // fonts are its fonts too (else a box falls back to a Latin face).
    TApplication application(QCoreApplication::applicationFilePath());
    QFont font;
    font.setFamilies({u"ＭＳ Ｐゴシック"_qs, u"MS PGothic"_qs, u"IPAPGothic"_qs});
    QApplication::setFont(font);

    create_forms(application);
    TForm* form = application.MainForm();
    if (!form) return 0;
    switch (RequestedState(QCoreApplication::arguments())) {
      case StartState::kMaximized:
        form->showMaximized();
        break;
      case StartState::kMinimized:
        form->showMinimized();
        break;
      case StartState::kNormal:
        form->show();
        break;
    }
    return QApplication::exec();
  } catch (const duvrel::Exception& error) {
    ShowFatalReport(error.ClassName(), error.Message());
  } catch (const std::exception& error) {
    ShowFatalReport("Exception", error.what());
  }
  return 1;
}
