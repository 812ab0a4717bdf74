#include "Application.h"

#include <dlfcn.h>

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

TApplication* Application = nullptr;

namespace {

// A long message is shown whole up to what a box on any screen can hold;
// beyond that its beginning and its end, with "…" between.
constexpr qsizetype kShownChars = 1000;
constexpr qsizetype kShownLines = 20;
constexpr qsizetype kHeadChars = 500;
constexpr qsizetype kHeadLines = 10;
constexpr qsizetype kTailChars = kShownChars - kHeadChars - 1;
constexpr qsizetype kTailLines = kShownLines - kHeadLines - 1;

// The lines of text in font, each at most width pixels wide: broken at a
// blank where a line has one, anywhere in a run without one. Every
// character is kept, and the text's own line breaks stay.
QStringList WrapLines(const QString& text, const QFont& font, int width) {
  QStringList lines;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  for (const QString& paragraph : text.split(u'\n')) {
    if (paragraph.isEmpty()) {
      lines.append(paragraph);
      continue;
    }
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      lines.append(paragraph.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
  }
  return lines;
}

// The first and the last n characters, never half of a surrogate pair.
QString Head(const QString& text, qsizetype n) {
  return text.left(text[n - 1].isHighSurrogate() ? n - 1 : n);
}
QString Tail(const QString& text, qsizetype n) {
  const qsizetype start = text.size() - n;
  return text.mid(text[start].isLowSurrogate() ? start + 1 : start);
}

// What the error box and the fatal report have in common: a plain text, no
// other window of the program takes input while it is open, and a dialog
// frame with a title and a close box, no minimise or maximise box (set after
// the modality, which resets the flags).
void SetUpBox(QMessageBox& box) {
  box.setTextFormat(Qt::PlainText);  // the user's text is quoted: no markup
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                     Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  box.setLayoutDirection(Qt::LeftToRight);
}

// The width at which a box's text is wrapped. Qt's box lets its text be
// half as wide as the screen, at most 500 px, before it word-wraps the text
// itself (and a word longer than that overflows); the icon and the margins
// take 80 px of that.
int BoxTextWidth(const QScreen* screen) {
  const int half = screen ? screen->availableGeometry().width() / 2 : 500;
  return std::max(std::min(half, 500) - 80, 100);
}

}  // namespace

QString ShownMessage(const QString& text, const QFont& font, int width) {
  if (text.size() <= kShownChars) {
    const QStringList lines = WrapLines(text, font, width);
    if (lines.size() <= kShownLines) return lines.join(u'\n');
  }
  const QStringList head = WrapLines(Head(text, std::min(text.size(), kHeadChars)), font, width);
  const QStringList tail = WrapLines(Tail(text, std::min(text.size(), kTailChars)), font, width);
  return (head.mid(0, kHeadLines) + QStringList{QString(QChar(0x2026))} +
          tail.mid(std::max<qsizetype>(tail.size() - kTailLines, 0)))
      .join(u'\n');
}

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
  // The window and the boxes read from left to right, whatever the
  // language of those translations or Qt's -reverse option would make of
  // them.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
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
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, title_, QString(),
                                           QMessageBox::Ok, owner);
  SetUpBox(*box);
  box->setText(ShownMessage(ErrorBoxText(error.Message()), box->font(),
                            BoxTextWidth(owner ? owner->screen() : box->screen())));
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

const char* const kFatalCaption = "アプリケーション エラー";

// The fatal report goes to standard error, where a terminal or the
// session's log keeps it, and into a box when one can be shown.
void ShowFatalReport(const char* class_name, const std::string& message, bool can_show_box) {
  quintptr offset = 0;
  const QString module = ModuleOf(reinterpret_cast<const void*>(&RunProgram), &offset);
  const QString text = FatalReportText(class_name, module, offset, message);
  std::fprintf(stderr, "%s\n%s\n", kFatalCaption, text.toUtf8().constData());
  std::fflush(stderr);
  if (!can_show_box) return;
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kFatalCaption), text, QMessageBox::Ok);
  SetUpBox(box);
  box.exec();
}

// Qt's handler of its messages, while the platform starts.
QtMessageHandler qt_message_handler = nullptr;

// When its platform cannot start (no display, no platform plugin), Qt ends
// the program with qFatal, which aborts: the fatal report and exit code 1
// instead. No box can be shown then.
void ReportPlatformFailure(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
  if (type != QtFatalMsg) {
    qt_message_handler(type, context, message);
    return;
  }
  // Qt's message ends in a line break, which would put the report's final
  // "." on a line of its own.
  ShowFatalReport("Exception", message.trimmed().toStdString(), false);
  std::_Exit(1);
}

}  // namespace

void TApplication::Created(TForm* form) {
  forms_.append(form);
  if (form->OnCreate) Guarded([form] { form->OnCreate(form); });
  if (main_form_) return;
  main_form_ = form;
  // The title stands for the program in a task bar or window list, which
  // may show a window's icon text rather than its caption.
  form->setWindowIconText(title_);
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
  qt_message_handler = qInstallMessageHandler(ReportPlatformFailure);
  QApplication qt(argc, argv);
  qInstallMessageHandler(qt_message_handler);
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
    ShowFatalReport(error.ClassName(), error.Message(), true);
  } catch (const std::exception& error) {
    ShowFatalReport("Exception", error.what(), true);
  }
  return 1;
}
