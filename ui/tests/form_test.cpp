/*
 * Drives the converter window with simulated key presses and mouse clicks, then checks that the
 * register RealValue and the decimal, hexadecimal and binary fields hold what the command should
 * leave. Before each test or data row, init builds a new form and installs a box runner that only
 * records message texts in boxes_; cleanup removes both. Tests start either from the 7 that a new
 * form shows, bits 401C000000000000, or from a register and texts they set themselves. The helpers
 * in the unnamed namespace turn patterns and window state into strings, so that a failed
 * comparison shows readable values.
 */
#include "form_test.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "Application.h"
#include "DuvrelU.h"

namespace {

// Zero padding to 16 digits keeps leading zeros, so the pattern 0 gives "0000000000000000" and not
// "0". toUpper matches the capital letters the form shows.
QString Hex(quint64 bits) { return u"%1"_qs.arg(bits, 16, 16, QLatin1Char('0')).toUpper(); }

// The three field texts and the register in one comparable line.
QString State() {
  // The four texts go into one arg call, which replaces all markers in a single pass. With chained
  // calls, a field text that itself contained "%2" would be filled in by the next one.
  return u"real=%1 hex=%2 bin=%3 reg=%4"_qs.arg(
      FormDuvrel->EditReal->text(), FormDuvrel->EditHex->text(), FormDuvrel->EditBinary->text(),
      Hex(RealValue.Bits()));
}

// Shows a pattern the way "↑" does, without going through the keyboard.
void Show(quint64 bits) {
  // ShowValue draws what the register holds, so the bits must be stored first.
  RealValue.SetBits(bits);
  ShowValue();
}

// Builds the expected binary text from the highest bit down, independently of the form's code. A
// space follows each group of four, the last one too, because bit 0 also satisfies i % 4 == 0. The
// result has 64 digits and 16 spaces, 80 characters in all, and the trailing space is part of what
// the tests compare.
QString BinaryOf(quint64 bits) {
  QString text;
  for (int i = 63; i >= 0; --i) {
    text += (bits >> i) & 1 ? u'1' : u'0';
    if (i % 4 == 0) text += u' ';
  }
  return text;
}

// Finds a descendant by its object name and gives null if there is none. The form itself is not
// among its own descendants, so its name cannot be looked up here.
QWidget* Named(const QString& name) { return FormDuvrel->findChild<QWidget*>(name); }

// The pixels of a field painted in the colour of a shown selection.
int HighlightedPixels(QLineEdit* field) {
  // The colour comes from the Active group, the one a window with the focus paints with. Pixels
  // must match it exactly, so blended edges of letters do not count; callers therefore compare
  // only with zero.
  const QRgb highlight =
      QApplication::palette(field).color(QPalette::Active, QPalette::Highlight).rgb();
  // The 32-bit format gives every pixel an opaque alpha, as rgb() does for the highlight colour,
  // so the two values can be compared directly.
  const QImage image = field->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == highlight;
  }
  return count;
}

// Gives the focus back to the window, as a window manager does when the
// window that took it away closes or the user switches back.
bool Reactivate() {
  QApplication::setActiveWindow(FormDuvrel);
  return QTest::qWaitForWindowActive(FormDuvrel);
}

}  // namespace

// Qt Test calls this before every test function and again before every data row, so no row sees
// the register, form or boxes of the one before.
void FormTest::init() {
  boxes_.clear();
  // The runner notes the text and returns without executing the box, so a failing command does not
  // block the test in a modal loop. A box with a wrong title fails the comparison, which leaves
  // the lambda before the text is recorded.
  Application->SetBoxRunner([this](QMessageBox& box) {
    QCOMPARE(box.windowTitle(), Application->Title());
    boxes_.append(box.text());
  });
  // The register outlives the form, so it is cleared before the form is created. The 7 that the
  // tests then find must have been put there by opening the form, not left over from an earlier
  // test.
  RealValue.SetBits(0);
  Application->CreateForm(FormDuvrel);
  FormDuvrel->show();
  QApplication::setActiveWindow(FormDuvrel);
  // The focus and selection checks need an active window, and activation arrives through the event
  // loop, hence the wait.
  QVERIFY(QTest::qWaitForWindowActive(FormDuvrel));
}

// Runs after every row, also after a failed one. The recording runner captures this test object,
// and it is replaced here so that it does not stay behind in the application.
void FormTest::cleanup() {
  delete FormDuvrel;
  FormDuvrel = nullptr;
  Application->SetBoxRunner({});
}

// 7 is 1.75 x 2^2, so its biased exponent is 1023 + 2 = 1025, or 401 in hexadecimal, and the
// fraction .75 gives the digit C. In binary that makes four leading groups, followed by twelve
// groups of zeros.
void FormTest::opensShowingSeven() {
  QCOMPARE(State(), u"real=7 hex=401C000000000000 bin=%1 reg=401C000000000000"_qs.arg(
                        u"0100 0000 0001 1100 "_qs + u"0000 "_qs.repeated(12)));
  QCOMPARE(QApplication::focusWidget(), FormDuvrel->EditReal);
  QCOMPARE(FormDuvrel->EditReal->selectedText(), u"7"_qs);
  // The title on the window is pushed to the right by 22 ideographic spaces (U+3000), which are
  // part of the exact text.
  QCOMPARE(FormDuvrel->windowTitle(), QString(22, QChar(0x3000)) + u"実数の内部表現"_qs);
  // What a task bar that shows icon names shows: the title, no spaces.
  QCOMPARE(FormDuvrel->windowIconText(), Application->Title());
  // MAINICON, compiled in: a 32 x 32 image.
  QCOMPARE(FormDuvrel->windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
  QCOMPARE(boxes_, QStringList());
}

void FormTest::layoutAsDesigned() {
  QWidget* canvas = FormDuvrel->Canvas();
  // The positions and sizes below are plain pixels and hold only at a scale of 1, so this is
  // checked first.
  QCOMPARE(FormDuvrel->LayoutScale(), 1.0);
  // Where the fields lie in the window's client area, through their panels.
  QCOMPARE(FormDuvrel->EditReal->mapTo(canvas, QPoint(0, 0)), QPoint(86, 33));
  QCOMPARE(FormDuvrel->EditHex->mapTo(canvas, QPoint(0, 0)), QPoint(86, 153));
  QCOMPARE(FormDuvrel->EditBinary->mapTo(canvas, QPoint(0, 0)), QPoint(86, 230));
  QCOMPARE(canvas->size(), QSize(752, 320));
  QCOMPARE(canvas->palette().color(QPalette::Window), QColor(0xBB, 0xCC, 0xAA));

  const QStringList names{u"PanelReal"_qs,       u"EditReal"_qs,        u"PanelHex"_qs,
                          u"EditHex"_qs,         u"PanelBinary"_qs,     u"EditBinary"_qs,
                          u"ButtonHexToReal"_qs, u"ButtonRealToHex"_qs, u"ButtonClose"_qs,
                          u"ButtonInc"_qs,       u"ButtonDec"_qs,       u"ButtonBai"_qs,
                          u"ButtonHanbun"_qs,    u"ButtonHanten"_qs};
  // Later tests find widgets by these object names, and a renamed one would give them a null
  // pointer. Here the message says which name is missing.
  for (const QString& name : names) QVERIFY2(Named(name), qPrintable(name));

  QCOMPARE(FormDuvrel->PanelHex->Caption(), u" 16進"_qs);
  QCOMPARE(FormDuvrel->PanelReal->frameStyle(), QFrame::Panel | QFrame::Raised);
  QCOMPARE(FormDuvrel->ButtonBai->text(), u"×2"_qs);
  QCOMPARE(FormDuvrel->ButtonClose->text(), u"終了"_qs);
  for (QPushButton* button : FormDuvrel->findChildren<QPushButton*>()) {
    // A default or auto-default button in a dialog also reacts to Enter pressed in another widget.
    // With both switched off, Enter in a field runs only that field's own command.
    QVERIFY(!button->isDefault() && !button->autoDefault());
  }
  for (QLineEdit* field : FormDuvrel->findChildren<QLineEdit*>()) {
    // A QLineEdit stops at 32767 characters unless told otherwise, which would cut long pasted
    // texts such as those in megabyteOfText.
    QCOMPARE(field->maxLength(), std::numeric_limits<int>::max());
  }
  QVERIFY(FormDuvrel->EditBinary->isReadOnly());
  QVERIFY(!FormDuvrel->EditReal->isReadOnly() && !FormDuvrel->EditHex->isReadOnly());
  // The Japanese faces or their substitutes, never a Latin fallback.
  QVERIFY2(QFontInfo(FormDuvrel->EditHex->font()).family().contains(u"Gothic"_qs),
           qPrintable(QFontInfo(FormDuvrel->EditHex->font()).family()));
  QVERIFY2(QFontInfo(FormDuvrel->PanelReal->font()).family().contains(u"Mincho"_qs),
           qPrintable(QFontInfo(FormDuvrel->PanelReal->font()).family()));
}

void FormTest::accessibleNames_data() {
  QTest::addColumn<QString>("component");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("announced");
  // Fields by their panel's caption, symbol buttons by what they do.
  const struct {
    // A null shown text marks a row without one. Only the form uses it, since its title is
    // compared separately with the leading spaces added.
    const char* component;
    const char16_t* shown;
    const char16_t* announced;
  } rows[] = {
      {"FormDuvrel", nullptr, u"実数の内部表現"},
      {"PanelReal", u" 実数", u"実数"},
      {"EditReal", u"7", u"実数"},
      {"PanelHex", u" 16進", u"16進"},
      {"EditHex", u"401C000000000000", u"16進"},
      {"PanelBinary", u" 2進", u"2進"},
      {"EditBinary",
       u"0100 0000 0001 1100 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 "
       u"0000 0000 ",
       u"2進"},
      {"ButtonRealToHex", u"↓", u"10進から16進へ変換"},
      {"ButtonHexToReal", u"↑", u"16進から10進へ変換"},
      {"ButtonInc", u"+1", u"1を足す"},
      {"ButtonDec", u"-1", u"1を引く"},
      {"ButtonBai", u"×2", u"2倍にする"},
      {"ButtonHanbun", u"÷2", u"半分にする"},
      {"ButtonHanten", u"-x", u"符号を反転する"},
      {"ButtonClose", u"終了", u"終了"},
  };
  for (const auto& row : rows) {
    QTest::newRow(row.component) << QString::fromUtf8(row.component)
                                 << (row.shown ? QString::fromUtf16(row.shown) : QString())
                                 << QString::fromUtf16(row.announced);
  }
}

void FormTest::accessibleNames() {
  QFETCH(QString, component);
  QFETCH(QString, shown);
  QFETCH(QString, announced);
  // The form needs its own branch because Named searches only below it.
  QWidget* widget = component == u"FormDuvrel"_qs ? FormDuvrel : Named(component);
  QVERIFY2(widget, qPrintable(component));
  QCOMPARE(widget->accessibleName(), announced);
  // What assistive technology reads goes through the accessibility bridge.
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
  QVERIFY(node);
  QCOMPARE(node->text(QAccessible::Name), announced);
  // The names are for the screen reader only; what is drawn stays.
  if (auto* panel = dynamic_cast<TPanel*>(widget)) QCOMPARE(panel->Caption(), shown);
  if (auto* field = qobject_cast<QLineEdit*>(widget)) QCOMPARE(field->text(), shown);
  if (auto* button = qobject_cast<QPushButton*>(widget)) QCOMPARE(button->text(), shown);
  if (widget == FormDuvrel) {
    QCOMPARE(FormDuvrel->windowTitle(), QString(22, QChar(0x3000)) + announced);
  }
}

// Works by caret geometry: the caret at the end minus the caret at the start must equal the width
// of the text. Had the field scrolled by 10 pixels to keep the end visible, the first position
// would be 10 too small and the difference would show it.
void FormTest::patternsFitTheirFields() {
  // The widest texts each pattern field shows. With the caret at the end, as
  // ShowValue leaves it, the caret must sit a whole text width right of where
  // it sits at the start: the field did not have to scroll.
  auto caret_x = [](QLineEdit* field, int position) {
    field->setCursorPosition(position);
    field->grab();  // lays the text out as a paint does
    return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
  };
  // All zeros and all ones give the widest digits to compare, 0 and F in one field and 0 and 1 in
  // the other. All ones is a quiet NaN, so showing it does not run into the error that signalling
  // NaNs cause.
  for (quint64 bits : {0x0000000000000000ull, 0xFFFFFFFFFFFFFFFFull}) {
    Show(bits);
    for (QLineEdit* field : {FormDuvrel->EditHex, FormDuvrel->EditBinary}) {
      // The end is measured first because that is where scrolling would happen. One pixel of
      // difference is allowed for rounding.
      const int end = caret_x(field, int(field->text().size()));
      const int start = caret_x(field, 0);
      const int width = field->fontMetrics().horizontalAdvance(field->text());
      QVERIFY2(std::abs(end - start - width) <= 1,
               qPrintable(u"%1: caret %2..%3, text %4 px"_qs.arg(field->objectName())
                              .arg(start)
                              .arg(end)
                              .arg(width)));
    }
  }
}

// Each row: the register and the texts before, what the user does, and the
// register and texts after.
void FormTest::commands_data() {
  QTest::addColumn<quint64>("before");
  QTest::addColumn<QString>("realText");
  QTest::addColumn<QString>("hexText");
  QTest::addColumn<QString>("action");  // a button's name, or "Enter" in a field
  QTest::addColumn<quint64>("after");
  QTest::addColumn<QString>("real");
  QTest::addColumn<QString>("hex");
  QTest::addColumn<QString>("selected");  // the field whose whole text is selected

  // The decimal text is read and then rewritten in the form's own notation, so "7.0" comes back as
  // "7".
  QTest::newRow("↓ canonical text")
      << 0ull << u"7.0"_qs << u""_qs << u"ButtonRealToHex"_qs << 0x401C000000000000ull << u"7"_qs
      << u"401C000000000000"_qs << u"EditReal"_qs;
  QTest::newRow("↓ 0.1") << 0ull << u"0.1"_qs << u""_qs << u"ButtonRealToHex"_qs
                         << 0x3FB999999999999Aull << u"0.1"_qs << u"3FB999999999999A"_qs
                         << u"EditReal"_qs;
  // A short pattern is filled up with zeros on the right, not on the left. Empty text therefore
  // becomes 0, and "3ff" becomes 3FF0000000000000, which is 1, instead of a tiny number with the
  // bits 3FF.
  QTest::newRow("↑ empty") << 0x401C000000000000ull << u"7"_qs << u""_qs << u"ButtonHexToReal"_qs
                           << 0ull << u"0"_qs << u"0000000000000000"_qs << u"EditHex"_qs;
  QTest::newRow("↑ padded") << 0ull << u"0"_qs << u"3ff"_qs << u"ButtonHexToReal"_qs
                            << 0x3FF0000000000000ull << u"1"_qs << u"3FF0000000000000"_qs
                            << u"EditHex"_qs;
  QTest::newRow("Enter in EditHex")
      << 0ull << u"0"_qs << u"BFF"_qs << u"Enter EditHex"_qs << 0xBFF0000000000000ull << u"-1"_qs
      << u"BFF0000000000000"_qs << u"EditHex"_qs;
  // Blanks around the number are accepted. -25 is -1.5625 x 2^4, so sign and exponent give C03 and
  // the fraction 9/16 gives the digit 9.
  QTest::newRow("Enter in EditReal")
      << 0ull << u" -2.5e1 "_qs << u""_qs << u"Enter EditReal"_qs << 0xC039000000000000ull
      << u"-25"_qs << u"C039000000000000"_qs << u"EditReal"_qs;
  // Negation flips only the sign bit. Both zeros are shown as "0" in the decimal field, so only
  // the pattern tells them apart.
  QTest::newRow("-x on +0") << 0ull << u"0"_qs << u""_qs << u"ButtonHanten"_qs
                            << 0x8000000000000000ull << u"0"_qs << u"8000000000000000"_qs
                            << u"EditReal"_qs;
  QTest::newRow("-x on -0") << 0x8000000000000000ull << u"0"_qs << u""_qs << u"ButtonHanten"_qs
                            << 0ull << u"0"_qs << u"0000000000000000"_qs << u"EditReal"_qs;
  // Doubling raises the exponent by one and leaves the fraction alone: 401C becomes 402C, which is
  // 14. Halving in the next row lowers it to 400C, which is 3.5.
  QTest::newRow("×2") << 0x401C000000000000ull << u"7"_qs << u""_qs << u"ButtonBai"_qs
                      << 0x402C000000000000ull << u"14"_qs << u"402C000000000000"_qs
                      << u"EditReal"_qs;
  QTest::newRow("÷2") << 0x401C000000000000ull << u"7"_qs << u""_qs << u"ButtonHanbun"_qs
                      << 0x400C000000000000ull << u"3.5"_qs << u"400C000000000000"_qs
                      << u"EditReal"_qs;
  QTest::newRow("+1") << 0x401C000000000000ull << u"7"_qs << u""_qs << u"ButtonInc"_qs
                      << 0x4020000000000000ull << u"8"_qs << u"4020000000000000"_qs
                      << u"EditReal"_qs;
  QTest::newRow("-1") << 0x401C000000000000ull << u"7"_qs << u""_qs << u"ButtonDec"_qs
                      << 0x4018000000000000ull << u"6"_qs << u"4018000000000000"_qs
                      << u"EditReal"_qs;
  // The text "x" is no number, yet no error appears, because a step works on the register and does
  // not read the field. A quiet NaN passes through with its bits unchanged and is shown as "NAN".
  QTest::newRow("step on a quiet NaN")
      << 0x7FF8000000000000ull << u"x"_qs << u""_qs << u"ButtonInc"_qs << 0x7FF8000000000000ull
      << u"NAN"_qs << u"7FF8000000000000"_qs << u"EditReal"_qs;
}

void FormTest::commands() {
  QFETCH(quint64, before);
  QFETCH(QString, realText);
  QFETCH(QString, hexText);
  QFETCH(QString, action);
  QFETCH(quint64, after);
  QFETCH(QString, real);
  QFETCH(QString, hex);
  QFETCH(QString, selected);

  // Register and texts are set separately and may disagree on purpose. This shows which of them a
  // command takes as its input.
  RealValue.SetBits(before);
  FormDuvrel->EditReal->setText(realText);
  FormDuvrel->EditHex->setText(hexText);
  QWidget* focus_before = nullptr;
  if (action.startsWith(u"Enter "_qs)) {
    // "Enter " has six characters, so mid(6) leaves the field's name: "Enter EditHex" gives
    // "EditHex".
    auto* field = qobject_cast<QLineEdit*>(Named(action.mid(6)));
    field->setFocus(Qt::MouseFocusReason);
    // Placing the caret removes any selection, so the full selection found afterwards must come
    // from the command.
    field->setCursorPosition(0);
    focus_before = field;
    QTest::keyClick(field, Qt::Key_Return);
  } else {
    QTest::mouseClick(Named(action), Qt::LeftButton);
  }

  // The patterns are compared as numbers but reported in hexadecimal, which is far easier to read
  // than a 64-bit decimal.
  QVERIFY2(RealValue.Bits() == after,
           qPrintable(u"got %1 expected %2"_qs.arg(Hex(RealValue.Bits()), Hex(after))));
  QCOMPARE(FormDuvrel->EditReal->text(), real);
  QCOMPARE(FormDuvrel->EditHex->text(), hex);
  QCOMPARE(FormDuvrel->EditBinary->text(), BinaryOf(after));
  auto* field = qobject_cast<QLineEdit*>(Named(selected));
  QCOMPARE(field->selectedText(), field->text());
  // Enter must leave the focus in its field. A mouse click moves it to the button, so button rows
  // skip this check.
  if (focus_before) QCOMPARE(QApplication::focusWidget(), focus_before);
  QCOMPARE(boxes_, QStringList());
}

// Each row leaves the register and the fields as they were and shows one box.
void FormTest::failures_data() {
  QTest::addColumn<quint64>("before");
  QTest::addColumn<QString>("realText");
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("box");

  QTest::newRow("↓ not a number") << 0x401C000000000000ull << u"abc"_qs << u"ButtonRealToHex"_qs
                                  << u"'abc' は浮動小数点数ではありません."_qs;
  // The largest double is about 1.8e308, so the text is a valid number that does not fit. It gets
  // a different message from text that is no number at all.
  QTest::newRow("↓ beyond the double range")
      << 0x401C000000000000ull << u"1e400"_qs << u"ButtonRealToHex"_qs
      << u"浮動小数点数のオーバーフロー."_qs;
  // The comma is refused as a decimal mark; only "1.5" would be read as one and a half.
  QTest::newRow("Enter, not a number") << 0x401C000000000000ull << u"1,5"_qs << u"Enter"_qs
                                       << u"'1,5' は浮動小数点数ではありません."_qs;
  // 7FEFFFFFFFFFFFFF is the largest finite double. Doubling it would need the exponent 7FF, which
  // is reserved for infinity and NaN.
  QTest::newRow("×2 in the top binade") << 0x7FEFFFFFFFFFFFFFull << u"1.79769313486232E308"_qs
                                        << u"ButtonBai"_qs << u"浮動小数点数のオーバーフロー."_qs;
  // A NaN is signalling when the top fraction bit is clear and the rest is not all zero. Both rows
  // qualify: the digit after 7FF is 0 with a 1 at the end, and the digit after FFF is 4, while a
  // quiet NaN has 8 or more there.
  QTest::newRow("step on a signalling NaN")
      << 0x7FF0000000000001ull << u"7"_qs << u"ButtonInc"_qs << u"不正な浮動小数点数演算命令."_qs;
  QTest::newRow("-x on a signalling NaN") << 0xFFF4000000000000ull << u"7"_qs << u"ButtonHanten"_qs
                                          << u"不正な浮動小数点数演算命令."_qs;
}

void FormTest::failures() {
  QFETCH(quint64, before);
  QFETCH(QString, realText);
  QFETCH(QString, action);
  QFETCH(QString, box);

  // Fields as a previous command left them, then the user's text.
  FormDuvrel->EditHex->setText(u"HEX"_qs);
  FormDuvrel->EditBinary->setText(u"BIN"_qs);
  FormDuvrel->EditReal->setText(realText);
  FormDuvrel->EditReal->deselect();
  RealValue.SetBits(before);
  // The state is taken after all preparation and just before the command, so any difference later
  // is the command's doing.
  const QString state = State();
  if (action == u"Enter") {
    QTest::keyClick(FormDuvrel->EditReal, Qt::Key_Enter, Qt::KeypadModifier);
  } else {
    QTest::mouseClick(Named(action), Qt::LeftButton);
  }
  QCOMPARE(boxes_, QStringList({box}));
  QCOMPARE(State(), state);
  // A successful command selects a field's text as its last step. No selection here means the
  // failed one stopped before that.
  QVERIFY(!FormDuvrel->EditReal->hasSelectedText());

  // The next command works normally.
  FormDuvrel->EditReal->setText(u"2"_qs);
  QTest::mouseClick(FormDuvrel->ButtonRealToHex, Qt::LeftButton);
  QCOMPARE(State(), u"real=2 hex=4000000000000000 bin=%1 reg=4000000000000000"_qs.arg(
                        BinaryOf(0x4000000000000000ull)));
  QCOMPARE(boxes_.size(), 1);
}

// Here the failure comes late: the pattern is already in the register when showing it raises the
// error. Unlike the rows in failures, this command therefore changes the register while the other
// two fields keep the old value.
void FormTest::signallingNanFromHexKeepsTheFields() {
  const QString shown = State();  // 7, as opened
  FormDuvrel->EditHex->setText(u"7FF0000000000001"_qs);
  FormDuvrel->EditHex->setFocus(Qt::MouseFocusReason);
  FormDuvrel->EditHex->deselect();
  QTest::keyClick(FormDuvrel->EditHex, Qt::Key_Return);
  QCOMPARE(boxes_, QStringList({u"不正な浮動小数点数演算命令."_qs}));
  // The register holds the new pattern; the fields still show the old value.
  QCOMPARE(Hex(RealValue.Bits()), u"7FF0000000000001"_qs);
  QCOMPARE(FormDuvrel->EditReal->text(), u"7"_qs);
  QCOMPARE(FormDuvrel->EditHex->text(), u"7FF0000000000001"_qs);
  QCOMPARE(FormDuvrel->EditBinary->text(), BinaryOf(0x401C000000000000ull));
  QVERIFY(!FormDuvrel->EditHex->hasSelectedText());

  // Every step faults again; "↓" on the unchanged decimal text restores 7.
  QTest::mouseClick(FormDuvrel->ButtonDec, Qt::LeftButton);
  QCOMPARE(boxes_.size(), 2);
  QCOMPARE(Hex(RealValue.Bits()), u"7FF0000000000001"_qs);
  // This command reads the decimal text, still "7", and overwrites the register without
  // calculating with the NaN, so it works where a step cannot.
  QTest::mouseClick(FormDuvrel->ButtonRealToHex, Qt::LeftButton);
  QCOMPARE(State(), shown);
  QCOMPARE(boxes_.size(), 2);
}

// The handler picks its step by the sender's Tag property. With a Tag of 9 the register stays at
// 7, but the fields are still redrawn from it, which discards the typed texts.
void FormTest::unknownTagOnlyRefreshes() {
  FormDuvrel->EditReal->setText(u"typed"_qs);
  FormDuvrel->EditHex->setText(u"ff"_qs);
  // Position 5 is just after the first group and its space, so four characters select the second
  // group, "0000".
  FormDuvrel->EditBinary->setSelection(5, 4);
  QObject sender;
  sender.setProperty("Tag", 9);
  Guarded([&] { FormDuvrel->ButtonIncClick(&sender); });
  QCOMPARE(State(), u"real=7 hex=401C000000000000 bin=%1 reg=401C000000000000"_qs.arg(
                        BinaryOf(0x401C000000000000ull)));
  QCOMPARE(FormDuvrel->EditReal->selectedText(), u"7"_qs);
  // A field whose text stays the same is not touched: its selection stays.
  QCOMPARE(FormDuvrel->EditBinary->selectedText(), u"0000"_qs);
}

// Modifiers make no difference to Enter inside an editable field. The read-only binary field has
// no command, and Escape must neither convert nor close the window.
void FormTest::enterInFields_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("converts");
  const int kNone = Qt::NoModifier;
  QTest::newRow("Return in EditReal") << u"EditReal"_qs << int(Qt::Key_Return) << kNone << true;
  QTest::newRow("keypad Enter in EditReal")
      << u"EditReal"_qs << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
  QTest::newRow("Shift+Return in EditHex")
      << u"EditHex"_qs << int(Qt::Key_Return) << int(Qt::ShiftModifier) << true;
  QTest::newRow("Ctrl+Return in EditReal")
      << u"EditReal"_qs << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
  QTest::newRow("Alt+Return in EditHex")
      << u"EditHex"_qs << int(Qt::Key_Return) << int(Qt::AltModifier) << true;
  QTest::newRow("Return in EditBinary")
      << u"EditBinary"_qs << int(Qt::Key_Return) << kNone << false;
  QTest::newRow("Escape in EditReal") << u"EditReal"_qs << int(Qt::Key_Escape) << kNone << false;
}

void FormTest::enterInFields() {
  QFETCH(QString, field);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, converts);
  // Both editable fields hold a new value; only the field's own command
  // may take it.
  FormDuvrel->EditReal->setText(u"0.5"_qs);
  FormDuvrel->EditHex->setText(u"C000000000000000"_qs);
  auto* edit = qobject_cast<QLineEdit*>(Named(field));
  edit->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

  quint64 expected = 0x401C000000000000ull;
  if (converts) expected = field == u"EditReal" ? 0x3FE0000000000000ull : 0xC000000000000000ull;
  QVERIFY2(RealValue.Bits() == expected,
           qPrintable(u"got %1 expected %2"_qs.arg(Hex(RealValue.Bits()), Hex(expected))));
  QCOMPARE(QApplication::focusWidget(), edit);
  QCOMPARE(FormDuvrel->isVisible(), true);
  if (converts) QCOMPARE(edit->selectedText(), edit->text());
  QCOMPARE(boxes_, QStringList());
}

// Buttons are stricter than fields: Shift+Return converts in a field but does not press a button.
void FormTest::buttonsByKeyboard_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("runs");
  QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
  QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
  QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false;
  QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
}

void FormTest::buttonsByKeyboard() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, runs);
  FormDuvrel->ButtonBai->setFocus(Qt::TabFocusReason);
  QTest::keyClick(FormDuvrel->ButtonBai, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  // One press turns 7 into 14, 402C000000000000. A key handled twice would give 28,
  // 403C000000000000, and fail, so this also checks that a press runs the command once.
  const quint64 expected = runs ? 0x402C000000000000ull : 0x401C000000000000ull;
  QVERIFY2(RealValue.Bits() == expected,
           qPrintable(u"got %1 expected %2"_qs.arg(Hex(RealValue.Bits()), Hex(expected))));
  QCOMPARE(QApplication::focusWidget(), FormDuvrel->ButtonBai);
  QVERIFY(FormDuvrel->isVisible());
}

void FormTest::mouseClickOnButton() {
  FormDuvrel->EditReal->setText(u"3"_qs);
  QTest::mouseClick(FormDuvrel->ButtonRealToHex, Qt::LeftButton);
  QCOMPARE(QApplication::focusWidget(), FormDuvrel->ButtonRealToHex);
  QCOMPARE(Hex(RealValue.Bits()), u"4008000000000000"_qs);
  // Back into the field by the keyboard: its whole text is selected.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), FormDuvrel->EditReal);
  QCOMPARE(FormDuvrel->EditReal->selectedText(), u"3"_qs);
}

// A field whose window loses the focus and gets it back keeps its caret and
// selection: after switching to another window, and after an error box
// that a failed Enter in the field opened.
void FormTest::focusBackKeepsCaretAndSelection_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("length");  // 0: a caret at start
  QTest::addColumn<QString>("away");
  QTest::newRow("caret, other window") << u"EditReal"_qs << u"12345"_qs << 2 << 0 << u"window"_qs;
  QTest::newRow("part selected, other window")
      << u"EditHex"_qs << u"401C000000000000"_qs << 4 << 3 << u"window"_qs;
  // The box rows need a text whose conversion fails, since the box comes from pressing Enter on
  // it. The caret stands at the end, after 3 and 16 characters.
  QTest::newRow("↓ on abc, error box") << u"EditReal"_qs << u"abc"_qs << 3 << 0 << u"box"_qs;
  QTest::newRow("↑ on a signalling NaN, error box")
      << u"EditHex"_qs << u"7FF0000000000001"_qs << 16 << 0 << u"box"_qs;
}

void FormTest::focusBackKeepsCaretAndSelection() {
  QFETCH(QString, field);
  QFETCH(QString, text);
  QFETCH(int, start);
  QFETCH(int, length);
  QFETCH(QString, away);
  auto* edit = qobject_cast<QLineEdit*>(Named(field));
  edit->setText(text);
  edit->setFocus(Qt::MouseFocusReason);
  if (length > 0) {
    edit->setSelection(start, length);
  } else {
    edit->setCursorPosition(start);
  }
  const QString selected = edit->selectedText();

  if (away == u"window") {
    // This window exists only inside the block, so it is gone before the form is activated again.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!edit->hasFocus());
  } else {
    // The box runs as the user sees it: modal, active, until OK is clicked.
    bool box_was_active = false;
    // Replaces the recording runner from init for this row, because only a box that is really
    // executed takes the focus away. It writes to a local variable by reference, so no command may
    // open a box after this block; cleanup takes the runner out.
    Application->SetBoxRunner([&](QMessageBox& box) {
      boxes_.append(box.text());
      // The timer is set before exec and fires inside the box's own event loop. Without the click
      // it makes, exec would not return and the test would hang.
      QTimer::singleShot(0, &box, [&] {
        box_was_active = QTest::qWaitFor([&] { return QApplication::activeWindow() == &box; }) &&
                         !edit->hasFocus();
        QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
      });
      box.exec();
    });
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(boxes_.size(), 1);
    QVERIFY(box_was_active);
  }
  QVERIFY(Reactivate());
  QCOMPARE(QApplication::focusWidget(), edit);
  QCOMPARE(edit->text(), text);
  QCOMPARE(edit->selectedText(), selected);
  // setSelection leaves the caret at the end of the selected part: a start of 4 and a length of 3
  // give position 7. For rows with length 0 this is simply the start.
  QCOMPARE(edit->cursorPosition(), start + length);
}

// A selection made while the field lacks the focus (every command selects a
// field's text) is there, but shows only once the field has the focus.
void FormTest::selectionShowsOnlyWithTheFocus_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("field");
  QTest::newRow("↓") << u"ButtonRealToHex"_qs << u"EditReal"_qs;
  QTest::newRow("↑") << u"ButtonHexToReal"_qs << u"EditHex"_qs;
  QTest::newRow("×2") << u"ButtonBai"_qs << u"EditReal"_qs;
}

void FormTest::selectionShowsOnlyWithTheFocus() {
  QFETCH(QString, button);
  QFETCH(QString, field);
  auto* edit = qobject_cast<QLineEdit*>(Named(field));
  // Also proves that the pixel count can find a highlight at all; otherwise the zero expected
  // further down would mean nothing.
  QVERIFY(HighlightedPixels(FormDuvrel->EditReal) > 0);  // as opened: focused, "7" selected
  QTest::mouseClick(Named(button), Qt::LeftButton);
  QCOMPARE(QApplication::focusWidget(), Named(button));
  QCOMPARE(edit->selectedText(), edit->text());
  // Drawn as without a selection: no highlight, and no caret either.
  const QImage drawn = edit->grab().toImage();
  QCOMPARE(HighlightedPixels(edit), 0);
  edit->deselect();
  QCOMPARE(edit->grab().toImage(), drawn);
  edit->selectAll();
  edit->setFocus(Qt::TabFocusReason);
  QCOMPARE(edit->selectedText(), edit->text());
  QVERIFY(HighlightedPixels(edit) > 0);
}

// Tab visits nine widgets. The binary field, the close button and the panels are left out, though
// the mouse or the arrow keys can reach them.
void FormTest::tabCycle() {
  const QStringList cycle{u"EditReal"_qs,        u"EditHex"_qs,      u"ButtonRealToHex"_qs,
                          u"ButtonHexToReal"_qs, u"ButtonInc"_qs,    u"ButtonDec"_qs,
                          u"ButtonBai"_qs,       u"ButtonHanbun"_qs, u"ButtonHanten"_qs};
  FormDuvrel->EditHex->setText(u"abc"_qs);
  FormDuvrel->EditHex->setSelection(1, 1);  // a part selected earlier gives way
  // The list begins with the widget focused on opening. Nine Tabs add nine names, so the first one
  // appears again at the end and closes the cycle.
  QStringList forward{QApplication::focusWidget()->objectName()};
  for (int i = 0; i < cycle.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    forward.append(QApplication::focusWidget()->objectName());
    if (QApplication::focusWidget() == FormDuvrel->EditHex) {
      QCOMPARE(FormDuvrel->EditHex->selectedText(), u"abc"_qs);
    }
  }
  QCOMPARE(forward, cycle + QStringList{cycle.first()});

  QStringList backward{QApplication::focusWidget()->objectName()};
  for (int i = 0; i < cycle.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    // Prepending turns the backward walk round, so it can be compared with the same list as the
    // forward one.
    backward.prepend(QApplication::focusWidget()->objectName());
  }
  QCOMPARE(backward, cycle + QStringList{cycle.first()});

  // Tab with Ctrl held does not move the focus.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(QApplication::focusWidget(), FormDuvrel->EditReal);
}

// The binary field takes the focus from the mouse but is no Tab stop. Tab from it still continues
// from its place in the order, between ButtonHexToReal and ButtonInc.
void FormTest::tabFromMouseFocusedBinary() {
  QLineEdit* binary = FormDuvrel->EditBinary;
  QTest::mouseClick(binary, Qt::LeftButton, {}, QPoint(100, binary->height() / 2));
  QCOMPARE(QApplication::focusWidget(), binary);
  QVERIFY(!binary->hasSelectedText());  // the caret where clicked
  const QString text = binary->text();
  QTest::keyClicks(binary, u"1"_qs);
  QCOMPARE(binary->text(), text);  // read-only
  binary->selectAll();
  QCOMPARE(binary->selectedText(), text);  // but selectable, so copyable
  QTest::keyClick(binary, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), FormDuvrel->ButtonInc);
  binary->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(binary, Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), FormDuvrel->ButtonHexToReal);
}

// Right and Down go forward, Left and Up go back, and both wrap round at the ends. Unlike Tab, the
// arrows also stop at the panels and the close button.
void FormTest::arrowKeysWalkTheWindow_data() {
  QTest::addColumn<QString>("from");
  QTest::addColumn<int>("key");
  QTest::addColumn<QStringList>("path");
  QTest::newRow("Right from ↓") << u"ButtonRealToHex"_qs << int(Qt::Key_Right)
                                << QStringList{u"ButtonHexToReal"_qs, u"PanelBinary"_qs,
                                               u"ButtonClose"_qs, u"ButtonInc"_qs};
  QTest::newRow("Down wraps") << u"ButtonHanbun"_qs << int(Qt::Key_Down)
                              << QStringList{u"ButtonHanten"_qs, u"PanelReal"_qs, u"PanelHex"_qs,
                                             u"ButtonRealToHex"_qs};
  QTest::newRow("Left wraps") << u"PanelHex"_qs << int(Qt::Key_Left)
                              << QStringList{u"PanelReal"_qs, u"ButtonHanten"_qs,
                                             u"ButtonHanbun"_qs};
  QTest::newRow("Up from 終了") << u"ButtonClose"_qs << int(Qt::Key_Up)
                                << QStringList{u"PanelBinary"_qs, u"ButtonHexToReal"_qs};
}

void FormTest::arrowKeysWalkTheWindow() {
  QFETCH(QString, from);
  QFETCH(int, key);
  QFETCH(QStringList, path);
  Named(from)->setFocus(Qt::OtherFocusReason);
  QCOMPARE(QApplication::focusWidget(), Named(from));
  QStringList walked;
  for (int i = 0; i < path.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    walked.append(QApplication::focusWidget()->objectName());
  }
  QCOMPARE(walked, path);
  // Passing over a button with the arrows must only focus it, so the register still holds 7.
  QCOMPARE(RealValue.Bits(), quint64{0x401C000000000000ull});
}

// The canvas keeps its 752 x 320 however small the window gets. At 700 x 400 only the width is
// short, so only the horizontal bar may appear; at exactly 752 x 320 there must be none.
void FormTest::scrollBarsBelowTheLayoutSize() {
  QScrollArea* area = FormDuvrel->ClientArea();
  const QPoint hex_at = FormDuvrel->EditHex->geometry().topLeft();
  FormDuvrel->resize(700, 400);
  // Lets pending resize and layout events run before the bars are examined.
  QTest::qWait(0);
  QVERIFY(area->horizontalScrollBar()->isVisible());
  QVERIFY(!area->verticalScrollBar()->isVisible());
  QCOMPARE(FormDuvrel->EditHex->geometry().topLeft(), hex_at);
  QCOMPARE(FormDuvrel->Canvas()->size(), QSize(752, 320));

  // The focus on "-x" at the right end brings it into view.
  FormDuvrel->ButtonHanten->setFocus(Qt::TabFocusReason);
  // The button's place is taken relative to the viewport, so it changes with scrolling. The whole
  // button must lie inside, not just a part of it.
  const QRect shown = QRect(QPoint(0, 0), area->viewport()->size());
  const QRect button(FormDuvrel->ButtonHanten->mapTo(area->viewport(), QPoint(0, 0)),
                     FormDuvrel->ButtonHanten->size());
  QVERIFY(shown.contains(button));

  FormDuvrel->resize(752, 320);
  QTest::qWait(0);
  QVERIFY(!area->horizontalScrollBar()->isVisible());
  QVERIFY(!area->verticalScrollBar()->isVisible());
  FormDuvrel->resize(800, 300);
  QTest::qWait(0);
  QVERIFY(area->verticalScrollBar()->isVisible());
}

// Qt's -reverse option, or a translation into a language written from right
// to left, turns the application's direction; the window keeps its own.
void FormTest::layoutStaysLeftToRight() {
  // The form from init was built under the normal direction, so it is replaced by one created
  // after the switch. cleanup deletes the new one.
  delete FormDuvrel;
  QGuiApplication::setLayoutDirection(Qt::RightToLeft);
  // A failed check returns from the function early. The guard restores the direction even then, so
  // that later tests are not affected.
  const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
  Application->CreateForm(FormDuvrel);
  FormDuvrel->show();
  QList<QWidget*> widgets = FormDuvrel->findChildren<QWidget*>();
  widgets.prepend(FormDuvrel);
  for (QWidget* widget : widgets) {
    QVERIFY2(widget->layoutDirection() == Qt::LeftToRight, qPrintable(widget->objectName()));
  }
  QCOMPARE(Application->CreateErrorBox(duvrel::EOverflow())->layoutDirection(), Qt::LeftToRight);
}

void FormTest::closeButtonClosesTheWindow() {
  QTest::mouseClick(FormDuvrel->ButtonClose, Qt::LeftButton);
  QVERIFY(!FormDuvrel->isVisible());
  QCOMPARE(boxes_, QStringList());
}

void FormTest::megabyteOfText_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<quint64>("after");
  QTest::addColumn<int>("boxes");
  // Not a number: the register keeps 7 and one box quotes the text.
  QTest::newRow("decimal") << u"EditReal"_qs << 0x401C000000000000ull << 1;
  // Only the first 16 bytes of a pattern count.
  QTest::newRow("hexadecimal") << u"EditHex"_qs << 0x1234567812345678ull << 0;
}

void FormTest::megabyteOfText() {
  QFETCH(QString, field);
  QFETCH(quint64, after);
  QFETCH(int, boxes);
  auto* edit = qobject_cast<QLineEdit*>(Named(field));
  // Eight characters repeated 2^17 times make 1,048,576, plus the final "x". That letter makes the
  // decimal text invalid, while the hexadecimal field never gets to it because it reads only 16
  // characters.
  const QString pasted = u"12345678"_qs.repeated(1 << 17) + u"x"_qs;
  edit->setFocus(Qt::MouseFocusReason);
  edit->setText(pasted);
  QCOMPARE(edit->text().size(), pasted.size());  // no length limit
  QElapsedTimer clock;
  clock.start();
  QTest::keyClick(edit, Qt::Key_Return);
  QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
  QCOMPARE(boxes_.size(), boxes);
  QVERIFY2(RealValue.Bits() == after, qPrintable(Hex(RealValue.Bits())));
  // Only a failed command leaves the text alone; the hexadecimal row succeeds and has its field
  // rewritten.
  if (boxes) QCOMPARE(edit->text(), pasted);
}

void FormTest::commandSpeed() {
  // Enter in EditReal through to all three fields rewritten; alternating
  // texts so that every round really rewrites them.
  constexpr int kRounds = 2000;
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < kRounds; ++i) {
    FormDuvrel->EditReal->setText(i % 2 ? u"0.1"_qs : u"-123.456e-7"_qs);
    QTest::keyClick(FormDuvrel->EditReal, Qt::Key_Return);
  }
  // Nanoseconds over all rounds become milliseconds per command. The time includes setText, and
  // the limit of 1 ms allows the 2000 rounds two seconds in total.
  const double per_command_ms = double(clock.nsecsElapsed()) / kRounds / 1e6;
  qInfo("one command: %.4f ms", per_command_ms);
  QVERIFY2(per_command_ms < 1.0, qPrintable(QString::number(per_command_ms)));
  // The last round is i = 1999, an odd number, so the text was "0.1". This confirms that the
  // commands being timed really converted.
  QCOMPARE(Hex(RealValue.Bits()), u"3FB999999999999A"_qs);
}
