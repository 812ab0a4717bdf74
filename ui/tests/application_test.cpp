#include "application_test.h"

#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <stdexcept>

#include "Application.h"

void ApplicationTest::titleFromPath_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  QTest::newRow("upper case, extension") << u"/opt/tools/CONVERT.EXE"_qs << u"Convert"_qs;
  QTest::newRow("first dot cuts") << u"/a/Sample.Tool.exe"_qs << u"Sample"_qs;
  QTest::newRow("first letter kept as it is") << u"/x/ab"_qs << u"ab"_qs;
  QTest::newRow("installed name") << u"/usr/local/bin/duvrel"_qs << u"duvrel"_qs;
  QTest::newRow("other extension") << u"/tmp/CALC.BIN"_qs << u"Calc"_qs;
  QTest::newRow("dot in a directory") << u"/home/u/v1.2/DuVrel"_qs << u"Duvrel"_qs;
  QTest::newRow("no directory") << u"Prog"_qs << u"Prog"_qs;
  QTest::newRow("hidden file") << u"/x/.hidden"_qs << u""_qs;
  QTest::newRow("non-ASCII") << u"/x/ÉCRAN.bin"_qs << u"Écran"_qs;
}

void ApplicationTest::titleFromPath() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(TitleFromPath(path), title);
}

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
  QCOMPARE(box->textFormat(), Qt::PlainText);
  QCOMPARE(box->windowModality(), Qt::ApplicationModal);
}

void ApplicationTest::longMessageFitsTheScreen() {
  // A whole megabyte of pasted text, quoted by the conversion error.
  const std::string pasted(1 << 20, '9');
  const duvrel::EConvertError error(pasted + "x");
  QElapsedTimer clock;
  clock.start();
  const auto box = Application->CreateErrorBox(error);
  const QSize size = box->sizeHint();
  QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QVERIFY2(size.width() <= screen.width() && size.height() <= screen.height(),
           qPrintable(u"%1x%2"_qs.arg(size.width()).arg(size.height())));
  // Both ends of the message stay: the start of the quote and the fixed words.
  QVERIFY(box->text().startsWith(u"'9999"_qs));
  QVERIFY(box->text().endsWith(u"9x' は浮動小数点数ではありません."_qs));
  QVERIFY(box->text().contains(QChar(0x2026)));
}

namespace {

// Records the boxes instead of running them.
struct BoxRecorder {
  BoxRecorder() {
    Application->SetBoxRunner([this](QMessageBox& box) { texts.append(box.text()); });
  }
  ~BoxRecorder() { Application->SetBoxRunner({}); }
  QStringList texts;
};

}  // namespace

void ApplicationTest::abortIsSilent() {
  BoxRecorder boxes;
  Guarded([] { throw duvrel::EAbort("stop"); });
  QCOMPARE(boxes.texts, QStringList());
  Guarded([] { throw duvrel::EInvalidOp(); });
  QCOMPARE(boxes.texts, QStringList({u"不正な浮動小数点数演算命令."_qs}));
}

void ApplicationTest::otherExceptionsArePresentedToo() {
  BoxRecorder boxes;
  Guarded([] { throw std::runtime_error("out of luck"); });
  QCOMPARE(boxes.texts, QStringList({u"out of luck."_qs}));
}

void ApplicationTest::fatalReportText_data() {
  QTest::addColumn<QString>("className");
  QTest::addColumn<QString>("module");
  QTest::addColumn<quintptr>("offset");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("text");
  QTest::newRow("fault") << u"EOverflow"_qs << u"duvrel"_qs << quintptr{0x1A2B}
                         << u"浮動小数点数のオーバーフロー"_qs
                         << u"EOverflowがモジュール duvrel の 00001A2B で発生しました。\n"
                            u"浮動小数点数のオーバーフロー."_qs;
  QTest::newRow("message with dot")
      << u"Exception"_qs << u"libx.so"_qs << quintptr{0xABCDEF01} << u"bad."_qs
      << u"Exceptionがモジュール libx.so の ABCDEF01 で発生しました。\n"
         u"bad."_qs;
  QTest::newRow("empty message") << u"EAbort"_qs << u"duvrel"_qs << quintptr{0} << u""_qs
                                 << u"EAbortがモジュール duvrel の 00000000 で発生しました。\n"_qs;
}

void ApplicationTest::fatalReportText() {
  QFETCH(QString, className);
  QFETCH(QString, module);
  QFETCH(quintptr, offset);
  QFETCH(QString, message);
  QFETCH(QString, text);
  QCOMPARE(FatalReportText(className.toUtf8().constData(), module, offset, message.toStdString()),
           text);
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

void ApplicationTest::decimalMark() {
  QFETCH(QLocale, locale);
  QFETCH(char, mark);
  QCOMPARE(DecimalMarkFrom(locale), mark);
}
