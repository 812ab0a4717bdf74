// A long random session with the window on the offscreen platform: random
// texts typed or pasted into both fields, Enter with any modifiers, clicks on
// every button, Tab, arrows and Space wherever the focus is, and the user's
// decimal mark switched between "." and ",". After every action the register
// and the three fields must be what the commands and their failure rules
// make of the state before it, with exactly one error box for a failure and
// none otherwise, and no action may take a second.
//
// DUVREL_SOAK_SEED replays a session (the seed is printed at its start);
// DUVREL_SOAK_ACTIONS sets its length (20000 when not given);
// DUVREL_SOAK_TRACE=1 prints every action.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "Application.h"
#include "DuvrelU.h"
#include "duvrel/decimal_input.h"
#include "duvrel/decimal_output.h"
#include "duvrel/environment.h"
#include "duvrel/errors.h"
#include "duvrel/hex_pattern.h"
#include "duvrel/steps.h"
#include "duvrel/value_register.h"
#include "test_application.h"

namespace {

constexpr int kDefaultActions = 20000;
// A second for every command. AddressSanitizer builds run the value core
// several times slower, so there the limit only catches a hang.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kActionLimitMs = 4000;
#else
constexpr qint64 kActionLimitMs = 1000;
#endif
constexpr int kMegabyte = 1 << 20;
// From this length on, Qt's own layout of a line edit's text may take longer
// than the limit (seconds for a megabyte of Japanese text).
constexpr int kLargeText = 1 << 16;

QString Hex(quint64 bits) { return u"%1"_qs.arg(bits, 16, 16, QLatin1Char('0')).toUpper(); }

std::string Bytes(const QString& text) { return text.toUtf8().toStdString(); }

// What the user sees and what the register holds.
struct State {
  quint64 reg = 0;
  QString real, hex, binary;

  static State Now() {
    return {RealValue.Bits(), FormDuvrel->EditReal->text(), FormDuvrel->EditHex->text(),
            FormDuvrel->EditBinary->text()};
  }
  // The three fields as a command leaves them: one value, the register's.
  static State Shown(duvrel::ValueRegister reg, char mark) {
    return {reg.Bits(), QString::fromStdString(duvrel::ValueToDecimalText(reg.Number(), mark)),
            QString::fromStdString(duvrel::HexView(reg)),
            QString::fromStdString(duvrel::BinaryView(reg))};
  }
  friend bool operator==(const State&, const State&) = default;
};

QString Shorten(const QString& text) {
  if (text.size() <= 60) return text;
  return text.left(40) + u"…(%1 chars)"_qs.arg(text.size());
}

QString Describe(const State& s) {
  return u"reg=%1 real=\"%2\" hex=\"%3\" bin=\"%4\""_qs.arg(Hex(s.reg), Shorten(s.real),
                                                            Shorten(s.hex), Shorten(s.binary));
}

// What one action must lead to. A field typed into holds a text of its own
// (typed, when known); every other part of the state is fixed.
struct Expectation {
  explicit Expectation(State state) : after(std::move(state)) {}

  State after;
  std::optional<std::string> error;  // the message of the one box, if any
  QLineEdit* selected = nullptr;     // the field whose whole text is selected
  QLineEdit* typed_into = nullptr;
  bool typed_known = true;
  bool command = false;  // a command runs: its result is due within the limit
};

enum class Command { kNone, kRealToHex, kHexToReal, kStep, kClose };

// The outcome of a command on a state, made from the value core directly.
Expectation Predict(Command command, int tag, const State& before, char mark) {
  Expectation e{before};
  duvrel::ValueRegister reg(before.reg);
  e.command =
      command == Command::kRealToHex || command == Command::kHexToReal || command == Command::kStep;
  switch (command) {
    case Command::kNone:
    case Command::kClose:
      return e;
    case Command::kRealToHex:
      try {
        duvrel::StoreRegister(duvrel::TextToExtended(Bytes(before.real), mark), reg);
      } catch (const duvrel::Exception& error) {
        e.error = error.Message();  // nothing stored, every text kept
        return e;
      }
      e.after = State::Shown(reg, mark);
      e.selected = FormDuvrel->EditReal;
      return e;
    case Command::kHexToReal:
      duvrel::DecodeHexPattern(Bytes(before.hex), reg);
      try {
        e.after = State::Shown(reg, mark);
      } catch (const duvrel::Exception& error) {
        e.error = error.Message();  // the new pattern is stored, the texts stay
        e.after.reg = reg.Bits();
        return e;
      }
      e.selected = FormDuvrel->EditHex;
      return e;
    case Command::kStep:
      try {
        duvrel::StepValue(tag, reg);
        e.after = State::Shown(reg, mark);
      } catch (const duvrel::Exception& error) {
        e.error = error.Message();
        e.after = before;
        return e;
      }
      e.selected = FormDuvrel->EditReal;
      return e;
  }
  return e;
}

// Random texts for the fields: numbers as people type them, hexadecimal
// patterns, the table's awkward cases, junk with non-ASCII and control
// characters, and now and then a megabyte.
class TextSource {
 public:
  explicit TextSource(std::mt19937_64& rng) : rng_(rng) {}

  int Below(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }
  template <typename T, size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[Below(static_cast<int>(N))];
  }

  QString Make() {
    if (OneIn(300)) return Huge();
    switch (Below(5)) {
      case 0:
      case 1:
        return Decimal();
      case 2:
        return HexDigits();
      case 3:
        return QString::fromUtf8(Pick(kAwkward));
      default:
        return Junk();
    }
  }

  QString Huge() {
    const int size = OneIn(2) ? kMegabyte : Below(kMegabyte) + 1;
    switch (Below(6)) {
      case 0:  // a number with a megabyte of digits: beyond the wide range
        return u"12345678"_qs.repeated(size / 8);
      case 1:  // blanks around a number
        return QString(size / 2, u' ') + Decimal().trimmed() + QString(size / 2, u' ');
      case 2:  // a megabyte of fraction digits: a tiny value
        return u"0."_qs + QString(size, u'0') + u"1"_qs;
      case 3:
        return HexDigits().repeated(size / 16 + 1);
      case 4:
        return Junk().repeated(size / 16 + 1);
      default:
        return QString(size, QChar(u'0' + Below(10))) + u"e-400"_qs;
    }
  }

  QString Decimal(char mark_hint = 0) {
    QString t;
    if (OneIn(6)) t += QString(Below(3) + 1, u' ');
    if (OneIn(3)) t += OneIn(2) ? u'-' : u'+';
    const int digits = Below(25);
    const int mark_at = OneIn(3) ? -1 : Below(digits + 1);
    const char mark = mark_hint ? mark_hint : (OneIn(2) ? '.' : ',');
    for (int i = 0; i <= digits; ++i) {
      if (i == mark_at) t += QChar(mark);
      if (i < digits) t += QChar(u'0' + (OneIn(3) ? 9 * Below(2) : Below(10)));
    }
    if (OneIn(2)) {
      t += OneIn(2) ? u'e' : u'E';
      if (OneIn(2)) t += OneIn(2) ? u'-' : u'+';
      if (!OneIn(8)) t += QString::number(OneIn(3) ? Below(5200) : Below(330));
    }
    if (OneIn(6)) t += QString(Below(3) + 1, u' ');
    return t;
  }

  QString HexDigits() {
    static constexpr char kDigits[] = "0123456789ABCDEFabcdef";
    QString t;
    if (OneIn(10)) t += u"0x"_qs;
    const int n = OneIn(2) ? 16 : Below(21);
    for (int i = 0; i < n; ++i) t += QChar(kDigits[Below(sizeof kDigits - 1)]);
    // The top byte now and then made 7FF/FFF (infinities and NaNs, half of
    // them signalling, which the decimal text and the steps fault on) or
    // 7FE/FFE (where x2 overflows), in either case.
    if (t.size() >= 4 && OneIn(3)) {
      t.replace(0, 3, OneIn(2) ? u"7FF"_qs : u"FFF"_qs);
      if (OneIn(2)) t[3] = QChar(u'0' + Below(8));
    } else if (t.size() >= 4 && OneIn(6)) {
      t.replace(0, 3, OneIn(2) ? u"7FE"_qs : u"FFE"_qs);
    }
    return OneIn(2) ? t : t.toLower();
  }

  QString Junk() {
    static const std::array<QString, 24> kPieces = {
        u"1"_qs, u"9"_qs,  u"0"_qs, u"+"_qs,  u"-"_qs,    u"."_qs,    u","_qs,    u"e"_qs,
        u"E"_qs, u" "_qs,  u"x"_qs, u"%"_qs,  u"'"_qs,    u"１"_qs,   u"é"_qs,    u"€"_qs,
        u"ｱ"_qs, u"漢"_qs, u"😀"_qs, u"\t"_qs, u"\x01"_qs, u"\x7f"_qs, u"\x1b"_qs, u"\u3000"_qs};
    QString t;
    for (int i = Below(30); i > 0; --i) t += kPieces[Below(static_cast<int>(kPieces.size()))];
    return t;
  }

 private:
  static constexpr std::array<const char*, 34> kAwkward = {
      "7FF0000000000001",
      "7FF4000000000000",
      "FFF7FFFFFFFFFFFF",
      "7FF8000000000000",
      "7FF0000000000000",
      "7FE0000000000000",
      "FFE0000000000000",
      "7FEFFFFFFFFFFFFF",
      "0000000000000001",
      "8000000000000001",
      "3CA0000000000001",
      "4340000000000001",
      "1.7976931348623158E308",
      "1.7976931348623159E308",
      "1.79769313486232E308",
      "-1e400",
      "1e4933",
      "1e5000",
      "1e-400",
      "2.5e-324",
      "-0",
      "-.",
      ".",
      "",
      " ",
      "INF",
      "NAN",
      "1,5",
      "1.5",
      "50%",
      "%s%n",
      "- 1",
      "0x10",
      "1e 5",
  };
  std::mt19937_64& rng_;
};

// Types a text into a field one key at a time; characters beyond ASCII come
// as key events that carry only their text, as an input method sends them.
void TypeText(QLineEdit* field, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.unicode() < 0x80) {
      QTest::keyClick(field, c.toLatin1());
      continue;
    }
    QString unit(c);
    if (c.isHighSurrogate() && i + 1 < text.size()) unit += text[++i];
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, unit);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, unit);
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
  }
}

bool TypeableByKeys(const QString& text) {
  return text.size() <= 40 && std::all_of(text.begin(), text.end(),
                                          [](QChar c) { return c.isPrint() || c.isSurrogate(); });
}

// The box text for a message: the message with "." after it (every message
// of the program ends in a letter or a Japanese character), shortened in the
// middle when long.
// The box shows the message in lines; a long one only its beginning and its
// end, on either side of a line "…".
bool BoxShows(const QString& box, const std::string& message) {
  const QString full = QString::fromStdString(message).remove(u'\n') + u'.';
  const QStringList parts = box.split(u"\n…\n"_qs);
  if (parts.size() == 1) return QString(box).remove(u'\n') == full;
  const QString head = QString(parts.front()).remove(u'\n');
  const QString tail = QString(parts.back()).remove(u'\n');
  return parts.size() == 2 && box.size() <= 1020 && !head.isEmpty() && !tail.isEmpty() &&
         full.startsWith(head) && full.endsWith(tail);
}

quint64 SeedFromEnvironment() {
  if (const char* env = std::getenv("DUVREL_SOAK_SEED")) return std::strtoull(env, nullptr, 0);
  return std::random_device{}() ^ (quint64(std::random_device{}()) << 32);
}

int ActionsFromEnvironment() {
  const char* env = std::getenv("DUVREL_SOAK_ACTIONS");
  const int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : kDefaultActions;
}

}  // namespace

class SoakTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void randomSession();
  void megabyteTexts_data();
  void megabyteTexts();

 private:
  void Open();
  // Shows the window again after 終了 closed it, and lets its activation
  // settle: activation arriving later would deselect the fields' texts in
  // the middle of the next action.
  void Reopen();
  // Runs one action, timed, and checks what it led to.
  template <typename Action>
  bool Run(const QString& what, const Expectation& expected, Action&& action);

  QStringList boxes_;
  QString box_titles_wrong_;
  // The slowest action, and the slowest edit of a large text (Qt's own
  // layout of such a text in a line edit, which no command of ours can
  // shorten, is timed but not held to the limit).
  qint64 max_ms_ = 0;
  QString slowest_;
  qint64 max_edit_ms_ = 0;
  QString slowest_edit_;
};

void SoakTest::Open() {
  Application->CreateForm(FormDuvrel);
  FormDuvrel->show();
  QApplication::setActiveWindow(FormDuvrel);
  QVERIFY(QTest::qWaitForWindowActive(FormDuvrel));
}

void SoakTest::Reopen() {
  FormDuvrel->show();
  QApplication::setActiveWindow(FormDuvrel);
  QVERIFY(QTest::qWaitForWindowActive(FormDuvrel));
  QCoreApplication::processEvents();
}

void SoakTest::init() {
  boxes_.clear();
  box_titles_wrong_.clear();
  Application->SetBoxRunner([this](QMessageBox& box) {
    if (box.windowTitle() != Application->Title()) box_titles_wrong_ = box.windowTitle();
    boxes_.append(box.text());
  });
  Application->SetDecimalMark('.');
  RealValue.SetBits(0);
  Open();
}

void SoakTest::cleanup() {
  delete FormDuvrel;
  FormDuvrel = nullptr;
  Application->SetBoxRunner({});
  Application->SetDecimalMark('.');
}

template <typename Action>
bool SoakTest::Run(const QString& what, const Expectation& expected, Action&& action) {
  static const bool trace = std::getenv("DUVREL_SOAK_TRACE") != nullptr;
  if (trace) qInfo("%s", qPrintable(what));
  const qsizetype boxes_before = boxes_.size();
  const State before = State::Now();
  QElapsedTimer clock;
  clock.start();
  action();
  QCoreApplication::processEvents();
  const qint64 ms = clock.elapsed();
  auto holds_large_text = [](const State& s) {
    return std::max(s.real.size(), s.hex.size()) >= kLargeText;
  };
  const bool large_edit =
      !expected.command && (holds_large_text(before) || holds_large_text(State::Now()));
  qint64& max = large_edit ? max_edit_ms_ : max_ms_;
  if (ms > max) {
    max = ms;
    (large_edit ? slowest_edit_ : slowest_) = what;
  }

  QString failure;
  const State now = State::Now();
  State want = expected.after;
  if (expected.typed_into) {
    QString& field = expected.typed_into == FormDuvrel->EditReal ? want.real : want.hex;
    if (!expected.typed_known) field = expected.typed_into->text();
  }
  const qsizetype new_boxes = boxes_.size() - boxes_before;
  if (ms > kActionLimitMs && !large_edit) {
    failure = u"took %1 ms"_qs.arg(ms);
  } else if (!box_titles_wrong_.isEmpty()) {
    failure = u"box titled \"%1\""_qs.arg(box_titles_wrong_);
  } else if (new_boxes != (expected.error ? 1 : 0)) {
    failure = u"%1 boxes, expected %2: %3"_qs.arg(new_boxes)
                  .arg(expected.error ? 1 : 0)
                  .arg(Shorten(boxes_.mid(boxes_before).join(u" | "_qs)));
  } else if (expected.error && !BoxShows(boxes_.back(), *expected.error)) {
    failure = u"box \"%1\" for the error \"%2\""_qs.arg(
        boxes_.back(), Shorten(QString::fromStdString(*expected.error)));
  } else if (now != want) {
    failure = u"state %1, expected %2"_qs.arg(Describe(now), Describe(want));
  } else if (expected.selected && expected.selected->selectedText() != expected.selected->text()) {
    failure = u"%1 not wholly selected"_qs.arg(expected.selected->objectName());
  }
  if (failure.isEmpty()) return true;
  QTest::qFail(qPrintable(u"%1 (before: %2): %3"_qs.arg(what, Describe(before), failure)), __FILE__,
               __LINE__);
  return false;
}

void SoakTest::randomSession() {
  const quint64 seed = SeedFromEnvironment();
  const int actions = ActionsFromEnvironment();
  qInfo("soak: seed %llu (DUVREL_SOAK_SEED=%llu replays it), %d actions", seed, seed, actions);
  std::mt19937_64 rng(seed);
  TextSource texts(rng);
  max_ms_ = max_edit_ms_ = 0;

  const std::array<QPushButton*, 8> buttons = {
      FormDuvrel->ButtonRealToHex, FormDuvrel->ButtonHexToReal, FormDuvrel->ButtonInc,
      FormDuvrel->ButtonDec,       FormDuvrel->ButtonBai,       FormDuvrel->ButtonHanbun,
      FormDuvrel->ButtonHanten,    FormDuvrel->ButtonClose};
  auto command_of = [&](QObject* target) {
    if (target == FormDuvrel->ButtonRealToHex || target == FormDuvrel->EditReal) {
      return Command::kRealToHex;
    }
    if (target == FormDuvrel->ButtonHexToReal || target == FormDuvrel->EditHex) {
      return Command::kHexToReal;
    }
    if (target == FormDuvrel->ButtonClose) return Command::kClose;
    return Command::kStep;
  };
  std::map<QString, int> by_kind;
  QElapsedTimer session;
  session.start();

  for (int i = 0; i < actions; ++i) {
    const char mark = Application->DecimalMark();
    const State before = State::Now();
    const QString at = u"seed %1 action %2: "_qs.arg(seed).arg(i);
    QString kind;
    bool ok = true;
    switch (texts.Below(10)) {
      case 0:
      case 1:
      case 2: {  // type or paste a text
        QLineEdit* field = texts.OneIn(2) ? FormDuvrel->EditReal : FormDuvrel->EditHex;
        const QString text = texts.OneIn(4) ? texts.Decimal(mark) : texts.Make();
        Expectation e{before};
        e.typed_into = field;
        const bool by_keys = !text.isEmpty() && TypeableByKeys(text);
        const bool over_all = !by_keys || !texts.OneIn(4);
        (field == FormDuvrel->EditReal ? e.after.real : e.after.hex) = text;
        e.typed_known = over_all;
        kind = by_keys ? u"type"_qs : u"paste"_qs;
        if (text.size() >= kMegabyte / 2) kind += u" huge"_qs;
        ok =
            Run(at + u"%1 \"%2\" into %3"_qs.arg(kind, Shorten(text), field->objectName()), e, [&] {
              field->setFocus(Qt::TabFocusReason);
              if (!by_keys) {
                field->setText(text);
              } else {
                if (over_all) field->selectAll();
                TypeText(field, text);
              }
            });
        break;
      }
      case 3:
      case 4: {  // Enter in a field, with any modifiers
        QLineEdit* field = texts.OneIn(2) ? FormDuvrel->EditReal : FormDuvrel->EditHex;
        const Qt::Key key = texts.OneIn(3) ? Qt::Key_Enter : Qt::Key_Return;
        Qt::KeyboardModifiers mods;
        if (texts.OneIn(4)) mods |= Qt::ShiftModifier;
        if (texts.OneIn(4)) mods |= Qt::ControlModifier;
        if (texts.OneIn(4)) mods |= Qt::AltModifier;
        if (key == Qt::Key_Enter) mods |= Qt::KeypadModifier;
        kind = u"enter"_qs;
        if (field->text().size() >= kMegabyte / 2) kind += u" huge"_qs;
        field->setFocus(Qt::TabFocusReason);
        ok = Run(
            at + u"Enter (modifiers %1) in %2"_qs.arg(int(mods), 0, 16).arg(field->objectName()),
            Predict(command_of(field), 0, before, mark),
            [&] { QTest::keyClick(field, key, mods); });
        break;
      }
      case 5:
      case 6: {  // a click on a button
        QPushButton* button = buttons[texts.Below(static_cast<int>(buttons.size()))];
        const Command command = command_of(button);
        kind = u"click"_qs;
        ok = Run(at + u"click %1"_qs.arg(button->objectName()),
                 Predict(command, TagOf(button), before, mark),
                 [&] { QTest::mouseClick(button, Qt::LeftButton); });
        if (ok && command == Command::kClose) {
          if (FormDuvrel->isVisible()) {
            QFAIL(qPrintable(at + u"the window is still open after 終了"_qs));
          }
          Reopen();
        }
        break;
      }
      case 7:
      case 8: {  // a key wherever the focus is
        static constexpr std::array<Qt::Key, 9> kKeys = {
            Qt::Key_Tab,  Qt::Key_Backtab, Qt::Key_Left,   Qt::Key_Right, Qt::Key_Up,
            Qt::Key_Down, Qt::Key_Space,   Qt::Key_Return, Qt::Key_Home};
        const Qt::Key key = texts.Pick(kKeys);
        Qt::KeyboardModifiers mods;
        if (key == Qt::Key_Backtab) mods |= Qt::ShiftModifier;
        if (key == Qt::Key_Return && texts.OneIn(3)) mods |= Qt::ShiftModifier;
        QWidget* focus = QApplication::focusWidget();
        if (!focus) focus = FormDuvrel;
        auto* field = qobject_cast<QLineEdit*>(focus);
        auto* button = qobject_cast<QPushButton*>(focus);
        Expectation e{before};
        if (key == Qt::Key_Return &&
            (field == FormDuvrel->EditReal || field == FormDuvrel->EditHex)) {
          e = Predict(command_of(field), 0, before, mark);
        } else if (button && (key == Qt::Key_Space || (key == Qt::Key_Return && !mods))) {
          e = Predict(command_of(button), TagOf(button), before, mark);
        } else if (key == Qt::Key_Space && field && !field->isReadOnly()) {
          e.typed_into = field;  // a blank typed at the caret
          e.typed_known = false;
        }
        kind = u"key"_qs;
        ok = Run(at + u"key %1 (modifiers %2) on %3"_qs.arg(int(key), 0, 16)
                          .arg(int(mods), 0, 16)
                          .arg(focus->objectName()),
                 e, [&] { QTest::keyClick(focus, key, mods); });
        if (ok && button == FormDuvrel->ButtonClose && !FormDuvrel->isVisible()) {
          Reopen();
        }
        break;
      }
      default: {  // the user's settings change the decimal mark
        const char next = mark == '.' ? ',' : '.';
        kind = u"locale"_qs;
        ok = Run(at + u"decimal mark '%1'"_qs.arg(QChar(next)), Expectation{before},
                 [&] { Application->SetDecimalMark(next); });
        break;
      }
    }
    if (!ok) return;
    ++by_kind[kind];
  }
  qInfo("soak: %d actions in %.1f s; slowest action %lld ms (%s)", actions,
        static_cast<double>(session.elapsed()) / 1000.0, max_ms_, qPrintable(slowest_));
  qInfo("soak: slowest edit of a text of 64 Ki characters or more %lld ms (%s)", max_edit_ms_,
        qPrintable(slowest_edit_));
  QStringList kinds;
  for (const auto& [name, count] : by_kind) kinds += u"%1 %2"_qs.arg(name).arg(count);
  qInfo("soak: actions by kind: %s", qPrintable(kinds.join(u", "_qs)));
  std::map<QString, int> by_message;
  for (const QString& box : boxes_) {
    ++by_message[box.endsWith(u"は浮動小数点数ではありません."_qs) ? u"conversion error"_qs : box];
  }
  QStringList messages;
  for (const auto& [name, count] : by_message) messages += u"%1 %2"_qs.arg(name).arg(count);
  qInfo("soak: %d error boxes: %s", int(boxes_.size()), qPrintable(messages.join(u", "_qs)));
}

// A megabyte in either field and Enter: the value or the error box comes
// within the second, and the text is read in full, not cut.
void SoakTest::megabyteTexts_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("text");
  QTest::addColumn<quint64>("after");
  QTest::addColumn<QString>("box");

  const QString blanks(kMegabyte / 2, u' ');
  const QString conversion = u"は浮動小数点数ではありません."_qs;
  QTest::newRow("blanks around a number")
      << u"EditReal"_qs << blanks + u"-2.5"_qs + blanks << 0xC004000000000000ull << QString();
  QTest::newRow("a megabyte of fraction digits")
      << u"EditReal"_qs << u"0."_qs + QString(kMegabyte, u'0') + u"1"_qs << 0ull << QString();
  QTest::newRow("leading zeros") << u"EditReal"_qs << QString(kMegabyte, u'0') + u"1.5"_qs
                                 << 0x3FF8000000000000ull << QString();
  QTest::newRow("a megabyte of digits overflows the wide format")
      << u"EditReal"_qs << u"9"_qs.repeated(kMegabyte) << 0x401C000000000000ull << conversion;
  QTest::newRow("an exponent of too many digits")
      << u"EditReal"_qs << u"1"_qs + QString(kMegabyte, u'0') + u"e-1048576"_qs
      << 0x401C000000000000ull << conversion;
  QTest::newRow("pattern with a megabyte behind it")
      << u"EditHex"_qs << u"C00"_qs + QString(kMegabyte, u'Z') << 0xC000000000000000ull
      << QString();
  QTest::newRow("signalling NaN pattern with a megabyte behind it")
      << u"EditHex"_qs << u"7FF0000000000001"_qs + QString(kMegabyte, u'1') << 0x7FF0000000000001ull
      << u"不正な浮動小数点数演算命令."_qs;
}

void SoakTest::megabyteTexts() {
  QFETCH(QString, field);
  QFETCH(QString, text);
  QFETCH(quint64, after);
  QFETCH(QString, box);
  auto* edit = FormDuvrel->findChild<QLineEdit*>(field);
  edit->setFocus(Qt::TabFocusReason);
  edit->setText(text);
  QElapsedTimer clock;
  clock.start();
  QTest::keyClick(edit, Qt::Key_Return);
  QCoreApplication::processEvents();
  const qint64 ms = clock.elapsed();
  qInfo("%lld ms", ms);
  QVERIFY2(ms < kActionLimitMs, qPrintable(u"%1 ms"_qs.arg(ms)));
  QVERIFY2(RealValue.Bits() == after,
           qPrintable(u"got %1 expected %2"_qs.arg(Hex(RealValue.Bits()), Hex(after))));
  if (box.isEmpty()) {
    QCOMPARE(boxes_, QStringList());
    QCOMPARE(edit->text(), field == u"EditReal"_qs
                               ? QString::fromStdString(duvrel::ValueToDecimalText(
                                     duvrel::ValueRegister(after).Number()))
                               : Hex(after));
  } else {
    QCOMPARE(boxes_.size(), 1);
    QVERIFY2(QString(boxes_[0]).remove(u'\n').endsWith(box), qPrintable(boxes_[0]));
    QCOMPARE(edit->text(), text);  // the typed text stays, whole
  }
}

int main(int argc, char** argv) {
  TestApplication application(argc, argv);
  SoakTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "soak_test.moc"
