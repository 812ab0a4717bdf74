#include "DuvrelU.h"

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "DuvrelLayout.h"
#include "duvrel/decimal_input.h"
#include "duvrel/decimal_output.h"
#include "duvrel/environment.h"
#include "duvrel/hex_pattern.h"
#include "duvrel/steps.h"

TFormDuvrel* FormDuvrel = nullptr;
duvrel::ValueRegister RealValue;

namespace {

constexpr quint16 kVkReturn = 13;
constexpr const char* kTagProperty = "Tag";

QString FromBytes(const std::string& bytes) { return QString::fromUtf8(bytes); }
std::string ToBytes(const QString& text) { return text.toUtf8().toStdString(); }

// Replacing a text by an equal one must leave the field alone (caret,
// selection, scroll position), as nothing listens for changes.
void ReplaceText(QLineEdit* field, const QString& text) {
  if (field->text() != text) field->setText(text);
}

QFont MakeFont(const FontDesign& design, double scale) {
  QFont font;
  font.setFamilies(FontFamilies(design.name));
  font.setPixelSize(static_cast<int>(std::lround(-design.height * scale)));
  font.setBold(design.bold);
  font.setStyleHint(QFont::AnyStyle, QFont::PreferMatch);
  return font;
}

int Scaled(int edge, double scale) { return static_cast<int>(std::lround(edge * scale)); }

// Scales a rectangle edge by edge, each edge rounded on its own.
QRect ScaledRect(int left, int top, int width, int height, double scale) {
  const int l = Scaled(left, scale);
  const int t = Scaled(top, scale);
  return {l, t, Scaled(left + width, scale) - l, Scaled(top + height, scale) - t};
}

}  // namespace

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setBackgroundRole(QPalette::Button);  // the button face, not the window colour
  setAutoFillBackground(true);
}

void TPanel::SetCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void TPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
}

namespace {

// Qt's line edit blinks its caret in a selection whether or not it has the
// focus, as this style hint says; the platform's edit control shows a caret
// only with the focus. Looked at whenever the selection changes.
class CaretWithFocusStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_BlinkCursorWhenTextSelected && widget && !widget->hasFocus()) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

QStyle* EditStyle() {
  static QPointer<CaretWithFocusStyle> style;
  if (!style) {
    style = new CaretWithFocusStyle;  // over the application's style
    style->setParent(qApp);
  }
  return style;
}

}  // namespace

TEdit::TEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
  setStyle(EditStyle());
  ShowSelection(false);
}

void TEdit::focusInEvent(QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  const bool kept = std::exchange(focus_kept_in_window_, false);
  QLineEdit::focusInEvent(event);
  ShowSelection(true);
  const bool back_with_window = kept && reason == Qt::ActiveWindowFocusReason;
  if (!back_with_window && reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason) {
    selectAll();
  }
}

void TEdit::focusOutEvent(QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  focus_kept_in_window_ = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
  QLineEdit::focusOutEvent(event);
  ShowSelection(false);
}

void TEdit::ShowSelection(bool shown) {
  if (shown) {
    setPalette(QPalette());  // every colour from the window again
    return;
  }
  // The selection is painted in the field's own colours: there, but unseen.
  // Only these two roles are set; the others still come from the window.
  QPalette hidden;
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    hidden.setBrush(group, QPalette::Highlight, palette().brush(group, QPalette::Base));
    hidden.setBrush(group, QPalette::HighlightedText, palette().brush(group, QPalette::Text));
  }
  setPalette(hidden);
}

int TagOf(const QObject* component) { return component->property(kTagProperty).toInt(); }

namespace {

// Every handler the layout can bind, by the name the layout gives it, in
// the shape of the event it serves.
struct HandlerEntry {
  Handler name;
  TFormDuvrel::TNotifyEvent notify;  // a click or the creation event
  TFormDuvrel::TKeyEvent key;        // a key pressed in a field
};

constexpr HandlerEntry kHandlers[] = {
    {Handler::kButtonRealToHexClick, &TFormDuvrel::ButtonRealToHexClick, nullptr},
    {Handler::kButtonCloseClick, &TFormDuvrel::ButtonCloseClick, nullptr},
    {Handler::kButtonHexToRealClick, &TFormDuvrel::ButtonHexToRealClick, nullptr},
    {Handler::kEditKeyDown, nullptr, &TFormDuvrel::EditKeyDown},
    {Handler::kButtonIncClick, &TFormDuvrel::ButtonIncClick, nullptr},
    {Handler::kFormCreate, &TFormDuvrel::FormCreate, nullptr},
};

// A layout that does not fit the class: the window cannot be constructed.
[[noreturn]] void LayoutError(const char* component, const char* problem) {
  throw std::logic_error(std::string("layout of ") + component + ": " + problem);
}

TFormDuvrel::TNotifyEvent NotifyHandler(Handler name, const char* component) {
  for (const HandlerEntry& entry : kHandlers) {
    if (entry.name == name && entry.notify) return entry.notify;
  }
  LayoutError(component, "no handler of the event's shape");
}

TFormDuvrel::TKeyEvent KeyHandler(Handler name, const char* component) {
  for (const HandlerEntry& entry : kHandlers) {
    if (entry.name == name && entry.key) return entry.key;
  }
  LayoutError(component, "no handler of the event's shape");
}

// How far the window's own components reach to the right and down.
QSize ComponentsExtent(double scale) {
  QRect extent;
  for (const ComponentDesign& design : kFormDuvrelComponents) {
    if (design.parent) continue;
    extent |= ScaledRect(design.left, design.top, design.width, design.height, scale);
  }
  return {extent.x() + extent.width(), extent.y() + extent.height()};
}

// The components that a container holds, in their tab order.
QList<const ComponentDesign*> ByTabOrder(const char* container) {
  QList<const ComponentDesign*> list;
  for (const ComponentDesign& design : kFormDuvrelComponents) {
    const bool in_window = design.parent == nullptr && container == nullptr;
    if (in_window || (design.parent && container && qstrcmp(design.parent, container) == 0)) {
      list.append(&design);
    }
  }
  std::stable_sort(list.begin(), list.end(),
                   [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
  return list;
}

}  // namespace

TFormDuvrel::TFormDuvrel(QWidget* parent) : TForm(parent) {
  ApplyWindowSettings(kFormDuvrelWindow);
  for (const ComponentDesign& design : kFormDuvrelComponents) CreateComponent(design);
  FindComponents();
  ArrangeTabOrder();
}

TFormDuvrel::~TFormDuvrel() {
  if (FormDuvrel == this) FormDuvrel = nullptr;
}

template <typename T>
T* TFormDuvrel::Find(const char* name) const {
  T* component = canvas_->findChild<T*>(QString::fromUtf8(name));
  if (!component) LayoutError(name, "no component of this name and class before it is used");
  return component;
}

void TFormDuvrel::ApplyWindowSettings(const WindowDesign& design) {
  setObjectName(u"FormDuvrel"_qs);
  // The layout is fixed and reads from left to right: captions such as
  // "+1" and " 2進" keep their order and place whatever the application's
  // direction. The components inherit this.
  setLayoutDirection(Qt::LeftToRight);
  setWindowTitle(QString::fromUtf8(design.caption));
  setAccessibleName(QString::fromUtf8(design.accessibleName));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor::fromRgb(design.color));
  setPalette(colours);

  // The layout was made for a window font whose "0" is textHeight pixels
  // high. Qt's pixel size is that same em height, so the faces of the table
  // (and their IPA substitutes) come out at scale 1; a system that cannot
  // render the window font at its size gets the layout scaled to what it has.
  const int measured = QFontInfo(MakeFont(design.font, 1.0)).pixelSize();
  scale_ = measured == design.textHeight ? 1.0 : double(measured) / design.textHeight;
  setFont(MakeFont(design.font, scale_));

  client_area_ = new QScrollArea(this);
  client_area_->setObjectName(u"ClientArea"_qs);
  client_area_->setFrameShape(QFrame::NoFrame);
  client_area_->setFocusPolicy(Qt::NoFocus);
  client_area_->setBackgroundRole(QPalette::Window);
  client_area_->viewport()->setBackgroundRole(QPalette::Window);
  client_area_->installEventFilter(this);
  canvas_ = new QWidget;
  canvas_->setObjectName(u"Canvas"_qs);
  canvas_->setFixedSize(ComponentsExtent(scale_));
  client_area_->setWidget(canvas_);
  auto* frame_layout = new QVBoxLayout(this);
  frame_layout->setContentsMargins(0, 0, 0, 0);
  frame_layout->addWidget(client_area_);
  // When the focus moves to a component, scroll it into view.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && canvas_->isAncestorOf(now)) client_area_->ensureWidgetVisible(now, 0, 0);
  });

  if (design.onCreate != Handler::kNone) {
    const TNotifyEvent handler = NotifyHandler(design.onCreate, "FormDuvrel");
    OnCreate = [this, handler](QObject* Sender) { (this->*handler)(Sender); };
  }
  move(design.left, design.top);
  resize(design.width - design.frameWidth, design.height - design.frameHeight);
}

QWidget* TFormDuvrel::CreateComponent(const ComponentDesign& design) {
  QWidget* parent = design.parent ? Find<QWidget>(design.parent) : canvas_;
  const QString text = QString::fromUtf8(design.text);
  QWidget* component = nullptr;
  switch (design.cls) {
    case ComponentClass::kPanel: {
      if (design.event != Handler::kNone) LayoutError(design.name, "a panel has no event");
      auto* panel = new TPanel(parent);
      panel->SetCaption(text);
      panel->setFocusPolicy(Qt::NoFocus);
      component = panel;
      break;
    }
    case ComponentClass::kEdit: {
      auto* field = new TEdit(text, parent);
      field->setMaxLength(std::numeric_limits<int>::max());
      field->setReadOnly(design.readOnly);
      // One pixel between the sunken edge and the text, so that the 80
      // characters of the binary view fit inside its 644 px.
      field->setTextMargins(-1, 0, -1, 0);
      field->setFocusPolicy(design.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
      BindKeyDown(field, design);
      component = field;
      break;
    }
    case ComponentClass::kButton: {
      auto* button = new QPushButton(text, parent);
      button->setAutoDefault(false);
      button->setDefault(false);
      button->setFocusPolicy(design.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
      BindClick(button, design);
      component = button;
      break;
    }
  }
  component->setObjectName(QString::fromUtf8(design.name));
  component->setAccessibleName(QString::fromUtf8(design.accessibleName));
  component->setProperty(kTagProperty, design.tag);
  component->setFont(MakeFont(design.font, scale_));
  QRect bounds = ScaledRect(design.left, design.top, design.width, design.height, scale_);
  // A field is as high as its font's text plus its edges, whatever the
  // stored height; the stored heights were made that way at scale 1.
  if (design.cls == ComponentClass::kEdit && scale_ != 1.0) {
    bounds.setHeight(QFontMetrics(component->font()).height() + 8);
  }
  component->setGeometry(bounds);
  component->installEventFilter(this);
  return component;
}

void TFormDuvrel::BindClick(QPushButton* button, const ComponentDesign& design) {
  if (design.event == Handler::kNone) return;
  const TNotifyEvent handler = NotifyHandler(design.event, design.name);
  connect(button, &QPushButton::clicked, this,
          [this, button, handler] { Guarded([&] { (this->*handler)(button); }); });
}

void TFormDuvrel::BindKeyDown(QLineEdit* field, const ComponentDesign& design) {
  // Run by eventFilter when a key is pressed in the field.
  if (design.event != Handler::kNone) {
    key_down_.insert(field, KeyHandler(design.event, design.name));
  }
}

void TFormDuvrel::FindComponents() {
  PanelReal = Find<TPanel>("PanelReal");
  EditReal = Find<TEdit>("EditReal");
  PanelHex = Find<TPanel>("PanelHex");
  EditHex = Find<TEdit>("EditHex");
  PanelBinary = Find<TPanel>("PanelBinary");
  EditBinary = Find<TEdit>("EditBinary");
  ButtonHexToReal = Find<QPushButton>("ButtonHexToReal");
  ButtonRealToHex = Find<QPushButton>("ButtonRealToHex");
  ButtonClose = Find<QPushButton>("ButtonClose");
  ButtonInc = Find<QPushButton>("ButtonInc");
  ButtonDec = Find<QPushButton>("ButtonDec");
  ButtonBai = Find<QPushButton>("ButtonBai");
  ButtonHanbun = Find<QPushButton>("ButtonHanbun");
  ButtonHanten = Find<QPushButton>("ButtonHanten");
}

void TFormDuvrel::ArrangeTabOrder() {
  // Depth-first: the window's components by TabOrder, each directly followed
  // by its own children by TabOrder.
  QList<QWidget*> sequence;
  for (const ComponentDesign* own : ByTabOrder(nullptr)) {
    direct_components_.append(Find<QWidget>(own->name));
    sequence.append(direct_components_.back());
    for (const ComponentDesign* child : ByTabOrder(own->name)) {
      sequence.append(Find<QWidget>(child->name));
    }
  }
  for (qsizetype i = 1; i < sequence.size(); ++i) setTabOrder(sequence[i - 1], sequence[i]);
}

bool TFormDuvrel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_area_) {
    // The client area scrolls by its bars and by the focus, never by keys.
    return event->type() == QEvent::KeyPress;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  if (event->type() != QEvent::KeyPress) return false;
  auto* field = qobject_cast<QLineEdit*>(widget);
  auto* key = static_cast<QKeyEvent*>(event);
  return field ? FieldKeyPress(field, key) : ControlKeyPress(widget, key);
}

bool TFormDuvrel::FieldKeyPress(QLineEdit* field, QKeyEvent* key) {
  if (const TKeyEvent handler = key_down_.value(field)) {
    // Only Enter matters to the handler; other keys reach it with no
    // virtual-key code of their own.
    quint16 vk = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) ? kVkReturn : 0;
    if (vk != 0) {
      Guarded([&] { (this->*handler)(field, vk, key->modifiers()); });
      if (vk == 0) return true;  // consumed by the handler
    }
  }
  // A single-line field takes Up and Down as Left and Right.
  const bool shift = key->modifiers() & Qt::ShiftModifier;
  if (key->key() == Qt::Key_Up) {
    field->cursorBackward(shift);
    return true;
  }
  if (key->key() == Qt::Key_Down) {
    field->cursorForward(shift);
    return true;
  }
  return false;
}

bool TFormDuvrel::ControlKeyPress(QWidget* control, QKeyEvent* key) {
  const qsizetype index = direct_components_.indexOf(control);
  if (index < 0) return false;
  switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: {
      // Arrows walk the window's own components in tab order, tab stop or not.
      const bool forward = key->key() == Qt::Key_Right || key->key() == Qt::Key_Down;
      const qsizetype n = direct_components_.size();
      direct_components_[(index + (forward ? 1 : n - 1)) % n]->setFocus(Qt::OtherFocusReason);
      return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (auto* button = qobject_cast<QPushButton*>(control);
          button &&
          !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        button->click();
        return true;
      }
      return false;
    default:
      return false;
  }
}

void ShowValue() {
  const QString decimal =
      FromBytes(duvrel::ValueToDecimalText(RealValue.Number(), Application->DecimalMark()));
  ReplaceText(FormDuvrel->EditReal, decimal);
  ReplaceText(FormDuvrel->EditHex, FromBytes(duvrel::HexView(RealValue)));
  ReplaceText(FormDuvrel->EditBinary, FromBytes(duvrel::BinaryView(RealValue)));
}

void TFormDuvrel::ButtonRealToHexClick(QObject* /*Sender*/) {
  const std::string text = ToBytes(EditReal->text());
  const duvrel::Extended x = duvrel::TextToExtended(text, Application->DecimalMark());
  duvrel::StoreRegister(x, RealValue);
  ShowValue();
  EditReal->selectAll();
}

void TFormDuvrel::ButtonCloseClick(QObject* /*Sender*/) { close(); }

void TFormDuvrel::ButtonHexToRealClick(QObject* /*Sender*/) {
  const std::string text = ToBytes(EditHex->text());
  duvrel::DecodeHexPattern(text, RealValue);
  ShowValue();
  EditHex->selectAll();
}

void TFormDuvrel::EditKeyDown(QObject* Sender, quint16& Key, Qt::KeyboardModifiers /*Shift*/) {
  if (Key != kVkReturn) return;
  // Called directly rather than by clicking a button, so the focus stays in
  // the field and its selected text can be typed over at once.
  if (Sender == EditReal) {
    ButtonRealToHexClick(Sender);
  } else {
    ButtonHexToRealClick(Sender);
  }
}

void TFormDuvrel::ButtonIncClick(QObject* Sender) {
  duvrel::StepValue(TagOf(Sender), RealValue);
  ShowValue();
  EditReal->selectAll();
}

void TFormDuvrel::FormCreate(QObject* Sender) { ButtonRealToHexClick(Sender); }
