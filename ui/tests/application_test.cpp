/*
 * Checks what surrounds the converter window: program title, error boxes, fatal report and decimal
 * mark. A function ending in _data fills a table, and Qt Test runs its namesake once for each row,
 * so column names and types must match the QFETCH lines. Text rules are checked by plain calls,
 * looks and size on boxes that Application creates, and Guarded with a recorder in place of a
 * modal box, which would wait for a click. The failing start runs the real program in its own
 * process.
 */
#include "application_test.h"

#include <QFontInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <stdexcept>

#include "Application.h"

// The rows expect the directory to go first, then the cut at the first dot, then lower case for
// what follows the first letter, which itself stays as it is: CONVERT.EXE gives Convert, but ab
// stays ab.
void ApplicationTest::titleFromPath_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  QTest::newRow("upper case, extension") << u"/opt/tools/CONVERT.EXE"_qs << u"Convert"_qs;
  QTest::newRow("first dot cuts") << u"/a/Sample.Tool.exe"_qs << u"Sample"_qs;
  QTest::newRow("first letter kept as it is") << u"/x/ab"_qs << u"ab"_qs;
  QTest::newRow("installed name") << u"/usr/local/bin/duvrel"_qs << u"duvrel"_qs;
  QTest::newRow("other extension") << u"/tmp/CALC.BIN"_qs << u"Calc"_qs;
  // The dot in v1.2 must not cut: searching the whole path for the first dot would leave "v1" as
  // the title.
  QTest::newRow("dot in a directory") << u"/home/u/v1.2/DuVrel"_qs << u"Duvrel"_qs;
  QTest::newRow("no directory") << u"Prog"_qs << u"Prog"_qs;
  // The name starts with its first dot, so nothing is left before it and the title is empty.
  QTest::newRow("hidden file") << u"/x/.hidden"_qs << u""_qs;
  QTest::newRow("non-ASCII") << u"/x/ÉCRAN.bin"_qs << u"Écran"_qs;
}

void ApplicationTest::titleFromPath() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(TitleFromPath(path), title);
}

// The rows agree with one comparison: a last character up to '.' in code order (blank, '!', ')',
// '-', '.') stays, and a later one gets a full stop. The slash comes directly after the dot, so
// "a/" becomes "a/.".
void ApplicationTest::errorBoxText_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");
  QTest::newRow("empty") << u""_qs << u""_qs;
  QTest::newRow("Japanese") << u"浮動小数点数のオーバーフロー"_qs
                            << u"浮動小数点数のオーバーフロー."_qs;
  QTest::newRow("dot") << u"done."_qs << u"done."_qs;
  QTest::newRow("parenthesis") << u"(x)"_qs << u"(x)"_qs;
  QTest::newRow("exclamation") << u"x!"_qs << u"x!"_qs;
  QTest::newRow("hyphen") << u"x-"_qs << u"x-"_qs;
  QTest::newRow("blank") << u"x "_qs << u"x "_qs;
  QTest::newRow("letter") << u"abc"_qs << u"abc."_qs;
  QTest::newRow("digit") << u"x1"_qs << u"x1."_qs;
  QTest::newRow("slash") << u"a/"_qs << u"a/."_qs;
  QTest::newRow("question mark") << u"why?"_qs << u"why?."_qs;
  QTest::newRow("accented letter") << u"café"_qs << u"café."_qs;
  QTest::newRow("character beyond 16 bits") << u"x😀"_qs << u"x😀."_qs;
}

void ApplicationTest::errorBoxText() {
  QFETCH(QString, message);
  QFETCH(QString, shown);
  QCOMPARE(ErrorBoxText(message.toStdString()), shown);
}

void ApplicationTest::errorBoxLooksRight() {
  const auto box = Application->CreateErrorBox(duvrel::EOverflow());
  QCOMPARE(box->windowTitle(), Application->Title());
  QCOMPARE(box->text(), u"浮動小数点数のオーバーフロー."_qs);
  QCOMPARE(box->icon(), QMessageBox::Critical);
  QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
  // As plain text, a message that quotes typed input shows characters such as '<' literally
  // instead of being read as markup.
  QCOMPARE(box->textFormat(), Qt::PlainText);
  QCOMPARE(box->windowModality(), Qt::ApplicationModal);
  // A title and a close box, no minimise or maximise box.
  QCOMPARE(box->windowType(), Qt::Dialog);
  // testFlags needs all three hints to be set, while the mask below is nonzero as soon as one of
  // its two hints is there.
  QVERIFY(box->windowFlags().testFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowCloseButtonHint));
  QVERIFY(!(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

namespace {

// Lines of n times c, joined as the box joins them.
QString Lines(QChar c, std::initializer_list<int> lengths) {
  QStringList lines;
  for (int n : lengths) lines.append(QString(n, c));
  // The break goes between lines only, so {10, 10, 5} gives two breaks and none at the end.
  return lines.join(u'\n');
}

}  // namespace

// In a monospaced face of 16 px, half-width characters are 8 px wide and
// ideographs 16 px: widths below count half-width characters.
void ApplicationTest::shownMessage_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("columns");
  QTest::addColumn<QString>("shown");
  QTest::newRow("short") << u"abc."_qs << 10 << u"abc."_qs;
  QTest::newRow("empty") << u""_qs << 10 << u""_qs;
  QTest::newRow("unbroken run, broken anywhere")
      << QString(25, u'9') << 10 << Lines(u'9', {10, 10, 5});
  // "aaaa bbbb " fills the ten columns exactly. The blank stays before the break, so taking the
  // breaks out gives the text back.
  QTest::newRow("broken at a blank") << u"aaaa bbbb cccc"_qs << 10 << u"aaaa bbbb \ncccc"_qs;
  // Five ideographs of two columns fill the ten, and the other two go to the second line.
  QTest::newRow("ideographs are two columns wide")
      << u"実数の内部表現"_qs << 10 << u"実数の内部\n表現"_qs;
  QTest::newRow("line breaks of the text stay") << u"ab\ncd"_qs << 10 << u"ab\ncd"_qs;
  // Lines 0 to 29, each of its own digit: 20 lines are the most shown.
  QString thirty_lines;
  QStringList first_ten, last_nine;
  for (int i = 0; i < 30; ++i) {
    const QString line(10, QChar(u'0' + i % 10));
    thirty_lines += line;
    if (i < 10) first_ten.append(line);
    if (i >= 21) last_nine.append(line);
  }
  QTest::newRow("beyond 20 lines")
      << thirty_lines << 10 << (first_ten + QStringList{u"…"_qs} + last_nine).join(u'\n');
  // Of 1,200 characters the first 500 and the last 499 stay, which with the ellipsis makes 1,000.
  // In the row after this one, 499 letters precede a character of two UTF-16 units, so a cut at
  // 500 would halve it; it is dropped and 499 letters stay. At the other end, 499 units would
  // begin with the second half, so 498 letters stay.
  QTest::newRow("beyond 1,000 characters")
      << QString(500, u'H') + QString(200, u'M') + QString(500, u'T') << 100
      << Lines(u'H', {100, 100, 100, 100, 100}) + u"\n…\n"_qs +
             Lines(u'T', {100, 100, 100, 100, 99});
  // The cuts fall inside a character beyond 16 bits: it goes whole.
  QTest::newRow("no half characters at the cuts")
      << QString(499, u'a') + u"😀"_qs + QString(99, u'c') + u"😀"_qs + QString(498, u'b') << 100
      << Lines(u'a', {100, 100, 100, 100, 99}) + u"\n…\n"_qs +
             Lines(u'b', {100, 100, 100, 100, 98});
}

void ApplicationTest::shownMessage() {
  QFETCH(QString, text);
  QFETCH(int, columns);
  QFETCH(QString, shown);
  QFont font(u"IPAGothic"_qs);
  font.setPixelSize(16);
  // QFontInfo tells which face is really used. A substitute would have other widths and move the
  // expected breaks, so a system without this font fails here, with the cause visible.
  QCOMPARE(QFontInfo(font).family(), u"IPAGothic"_qs);
  // The limit is passed in pixels: 10 columns of 8 px are 80 px.
  QCOMPARE(ShownMessage(text, font, columns * 8), shown);
}

// Pasted text quoted by the conversion error: shown whole in lines while
// that fits, else its two ends; either way in a box that fits the screen.
void ApplicationTest::longMessageFitsTheScreen_data() {
  QTest::addColumn<int>("digits");
  QTest::addColumn<bool>("whole");
  QTest::newRow("300 digits") << 300 << true;
  QTest::newRow("a megabyte") << (1 << 20) << false;
}

void ApplicationTest::longMessageFitsTheScreen() {
  QFETCH(int, digits);
  QFETCH(bool, whole);
  // The closing x added below marks the end of the quoted text, so the check for "9x'" can tell
  // that the tail was kept.
  const std::string pasted(std::size_t(digits), '9');
  const duvrel::EConvertError error(pasted + "x");
  // The time covers both making the box and its size hint, so slow line breaking of the megabyte
  // shows up in either place.
  QElapsedTimer clock;
  clock.start();
  const auto box = Application->CreateErrorBox(error);
  const QSize size = box->sizeHint();
  QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QVERIFY2(size.width() <= screen.width() && size.height() <= screen.height(),
           qPrintable(u"%1x%2"_qs.arg(size.width()).arg(size.height())));
  const QString message = QString::fromStdString(error.Message()) + u'.';
  // Works on a copy, because remove changes the string in place. Without the breaks, the
  // comparison does not depend on the screen's or the font's width.
  const QString shown = QString(box->text()).remove(u'\n');
  if (whole) {
    QCOMPARE(shown, message);
  } else {
    // Both ends of the message stay: the start of the quote and the fixed words.
    QVERIFY(box->text().startsWith(u"'9999"_qs));
    // Looked for in the text without breaks, as a line may end anywhere within these words.
    QVERIFY(shown.endsWith(u"9x' は浮動小数点数ではありません."_qs));
    QVERIFY(box->text().contains(u"\n…\n"_qs));
  }
  // Shown, every line has room in the box: Qt does not wrap it again.
  box->show();
  // The label has its final size only after the box has been laid out and shown, so the
  // measurements wait for that.
  QVERIFY(QTest::qWaitForWindowExposed(box.get()));
  // This is the object name that QMessageBox itself gives to its text label. The check below stops
  // the test before a null pointer is used, should Qt name it differently.
  const QLabel* label = box->findChild<QLabel*>(u"qt_msgbox_label"_qs);
  QVERIFY(label);
  const QStringList lines = box->text().split(u'\n');
  // Makes sure that the loop has several broken lines to measure; a single line would prove
  // little.
  QVERIFY(lines.size() > 3);
  for (const QString& line : lines) {
    QVERIFY2(label->fontMetrics().horizontalAdvance(line) <= label->contentsRect().width(),
             qPrintable(line));
  }
  QVERIFY(label->height() >= lines.size() * label->fontMetrics().lineSpacing());
  // The frame includes the title bar, which the size hint checked above leaves out.
  QVERIFY(box->frameGeometry().height() <= screen.height());
  box->hide();
}

namespace {

// Records the boxes instead of running them.
struct BoxRecorder {
  // The runner keeps a pointer to this recorder, so the recorder must stay in place while it is
  // installed.
  BoxRecorder() {
    Application->SetBoxRunner([this](QMessageBox& box) { texts.append(box.text()); });
  }
  // Replaces the runner that points to this object. It also runs when a failed QCOMPARE returns
  // early, so later tests do not call into a dead recorder.
  ~BoxRecorder() { Application->SetBoxRunner({}); }
  QStringList texts;
};

}  // namespace

void ApplicationTest::abortIsSilent() {
  BoxRecorder boxes;
  Guarded([] { throw duvrel::EAbort("stop"); });
  QCOMPARE(boxes.texts, QStringList());
  // The same recorder then catches an ordinary error, which shows that the empty list above came
  // from EAbort and not from a recorder that hears nothing.
  Guarded([] { throw duvrel::EInvalidOp(); });
  QCOMPARE(boxes.texts, QStringList({u"不正な浮動小数点数演算命令."_qs}));
}

void ApplicationTest::otherExceptionsArePresentedToo() {
  BoxRecorder boxes;
  // An exception from outside the program's own classes is shown by its what() text, with the same
  // full stop added.
  Guarded([] { throw std::runtime_error("out of luck"); });
  QCOMPARE(boxes.texts, QStringList({u"out of luck."_qs}));
}

void ApplicationTest::fatalReportText_data() {
  QTest::addColumn<QString>("className");
  QTest::addColumn<QString>("module");
  QTest::addColumn<quintptr>("offset");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("text");
  // The offset is written as eight upper-case hexadecimal digits, padded with zeros: 0x1A2B
  // becomes 00001A2B.
  QTest::newRow("fault") << u"EOverflow"_qs << u"duvrel"_qs << quintptr{0x1A2B}
                         << u"浮動小数点数のオーバーフロー"_qs
                         << u"EOverflowがモジュール duvrel の 00001A2B で発生しました。\n"
                            u"浮動小数点数のオーバーフロー."_qs;
  QTest::newRow("message with dot")
      << u"Exception"_qs << u"libx.so"_qs << quintptr{0xABCDEF01} << u"bad."_qs
      << u"Exceptionがモジュール libx.so の ABCDEF01 で発生しました。\n"
         u"bad."_qs;
  // With an empty message the report ends in the line break, and no lone full stop follows.
  QTest::newRow("empty message") << u"EAbort"_qs << u"duvrel"_qs << quintptr{0} << u""_qs
                                 << u"EAbortがモジュール duvrel の 00000000 で発生しました。\n"_qs;
}

void ApplicationTest::fatalReportText() {
  QFETCH(QString, className);
  QFETCH(QString, module);
  QFETCH(quintptr, offset);
  QFETCH(QString, message);
  QFETCH(QString, text);
  // The temporary byte array lives until the comparison is done, so the pointer to its data stays
  // valid during the call.
  QCOMPARE(FatalReportText(className.toUtf8().constData(), module, offset, message.toStdString()),
           text);
}

// Started where no display can be opened, the program ends with the fatal
// report on standard error and exit code 1, not with Qt's abort.
void ApplicationTest::fatalReportWithoutDisplay_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::newRow("no display") << QStringList();
  QTest::newRow("Qt's -platform option, no such platform")
      << QStringList{u"-platform"_qs, u"nosuch"_qs};
}

void ApplicationTest::fatalReportWithoutDisplay() {
  QFETCH(QStringList, arguments);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Removed from the child's copy only. With one of them inherited, Qt could still find a
  // platform, for instance when the tests themselves run with QT_QPA_PLATFORM set.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) {
    environment.remove(QString::fromLatin1(name));
  }
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(DUVREL_PROGRAM), arguments);
  // False after 30 seconds, and also when the program could not be started at all.
  QVERIFY(program.waitForFinished(30000));
  const QString errors = QString::fromUtf8(program.readAllStandardError());
  // An abort would count as CrashExit, so this is what tells an orderly end from Qt's own.
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QVERIFY2(program.exitCode() == 1, qPrintable(errors));
  // The match stops before the offset, which changes from build to build.
  QVERIFY2(errors.contains(u"アプリケーション エラー\nExceptionがモジュール duvrel の "_qs),
           qPrintable(errors));
  // These words come from Qt's own message, so the report must carry the real cause along.
  QVERIFY2(errors.contains(u"platform plugin"_qs), qPrintable(errors));
}

void ApplicationTest::decimalMark_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<char>("mark");
  QTest::newRow("C") << QLocale::c() << '.';
  QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << ',';
  QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << '.';
  // U+066B, two bytes in UTF-8: no one-byte mark, so ".".
  QTest::newRow("Arabic (Egypt)") << QLocale(QLocale::Arabic, QLocale::Egypt) << '.';
}

// The mark is a single char, so a locale whose separator needs more than one byte cannot be
// represented and is expected to give the dot.
void ApplicationTest::decimalMark() {
  QFETCH(QLocale, locale);
  QFETCH(char, mark);
  QCOMPARE(DecimalMarkFrom(locale), mark);
}
