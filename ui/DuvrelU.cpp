#include "DuvrelU.h"

#include <QApplication>
#include <QFontInfo>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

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

int TagOf(const QObject* component) { return component->property(kTagProperty).toInt(); }

TFormDuvrel::TFormDuvrel(QWidget* parent) : TForm(parent) {
  BuildFromLayout();
  OnCreate = [this](QObject* Sender) { FormCreate(Sender); };
}

TFormDuvrel::~TFormDuvrel() {
  if (FormDuvrel == this) FormDuvrel = nullptr;
}

void TFormDuvrel::BuildFromLayout() {
  const WindowDesign& window = kFormDuvrelWindow;
  setObjectName(u"FormDuvrel"_qs);
  setWindowTitle(QString::fromUtf8(window.caption));
  setAccessibleName(QString::fromUtf8(window.accessibleName));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor::fromRgb(window.color));
  setPalette(colours);

  // The layout was made for a window font whose "0" is textHeight pixels
  // high. Qt's pixel size is that same em height, so the faces of the table
  // (and their IPA substitutes) come out at scale 1; a system that cannot
  // render the window font at its size gets the layout scaled to what it has.
  const QFont window_font = MakeFont(window.font, 1.0);
  const int measured = QFontInfo(window_font).pixelSize();
  scale_ = measured == window.textHeight ? 1.0 : double(measured) / window.textHeight;
  setFont(MakeFont(window.font, scale_));

  client_area_ = new QScrollArea(this);
  client_area_->setObjectName(u"ClientArea"_qs);
  client_area_->setFrameShape(QFrame::NoFrame);
  client_area_->setFocusPolicy(Qt::NoFocus);
  client_area_->setBackgroundRole(QPalette::Window);
  client_area_->viewport()->setBackgroundRole(QPalette::Window);
  client_area_->installEventFilter(this);
  canvas_ = new QWidget;
  canvas_->setObjectName(u"Canvas"_qs);
  canvas_->setFixedSize(Scaled(752, scale_), Scaled(320, scale_));
  client_area_->setWidget(canvas_);
  auto* frame_layout = new QVBoxLayout(this);
  frame_layout->setContentsMargins(0, 0, 0, 0);
  frame_layout->addWidget(client_area_);

  QHash<QString, QWidget*> by_name;
  for (const ComponentDesign& design : kFormDuvrelComponents) {
    QWidget* parent_widget =
        design.parent ? by_name.value(QString::fromUtf8(design.parent)) : canvas_;
    const QString text = QString::fromUtf8(design.text);
    QWidget* widget = nullptr;
    switch (design.cls) {
      case ComponentClass::kPanel: {
        auto* panel = new TPanel(parent_widget);
        panel->SetCaption(text);
        panel->setFocusPolicy(Qt::NoFocus);
        widget = panel;
        break;
      }
      case ComponentClass::kEdit: {
        auto* field = new QLineEdit(text, parent_widget);
        field->setMaxLength(std::numeric_limits<int>::max());
        field->setReadOnly(design.readOnly);
        // One pixel between the sunken edge and the text, so that the 80
        // characters of the binary view fit inside its 644 px.
        field->setTextMargins(-1, 0, -1, 0);
        field->setFocusPolicy(design.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        widget = field;
        break;
      }
      case ComponentClass::kButton: {
        auto* button = new QPushButton(text, parent_widget);
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(design.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        widget = button;
        break;
      }
    }
    widget->setObjectName(QString::fromUtf8(design.name));
    widget->setAccessibleName(QString::fromUtf8(design.accessibleName));
    widget->setProperty(kTagProperty, design.tag);
    widget->setFont(MakeFont(design.font, scale_));
    QRect bounds = ScaledRect(design.left, design.top, design.width, design.height, scale_);
    // A field is as high as its font's text plus its edges, whatever the
    // stored height; the stored heights were made that way at scale 1.
    if (design.cls == ComponentClass::kEdit && scale_ != 1.0) {
      bounds.setHeight(QFontMetrics(widget->font()).height() + 8);
    }
    widget->setGeometry(bounds);
    widget->installEventFilter(this);
    by_name.insert(widget->objectName(), widget);

    switch (design.event) {
      case Handler::kButtonRealToHexClick:
        connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this,
                [this, widget] { Guarded([&] { ButtonRealToHexClick(widget); }); });
        break;
      case Handler::kButtonHexToRealClick:
        connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this,
                [this, widget] { Guarded([&] { ButtonHexToRealClick(widget); }); });
        break;
      case Handler::kButtonIncClick:
        connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this,
                [this, widget] { Guarded([&] { ButtonIncClick(widget); }); });
        break;
      case Handler::kButtonCloseClick:
        connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this,
                [this, widget] { Guarded([&] { ButtonCloseClick(widget); }); });
        break;
      case Handler::kEditKeyDown:  // routed by eventFilter
      case Handler::kFormCreate:
      case Handler::kNone:
        break;
    }
  }

  auto find = [&by_name](const char* name) { return by_name.value(QString::fromUtf8(name)); };
  PanelReal = static_cast<TPanel*>(find("PanelReal"));
  EditReal = static_cast<QLineEdit*>(find("EditReal"));
  PanelHex = static_cast<TPanel*>(find("PanelHex"));
  EditHex = static_cast<QLineEdit*>(find("EditHex"));
  PanelBinary = static_cast<TPanel*>(find("PanelBinary"));
  EditBinary = static_cast<QLineEdit*>(find("EditBinary"));
  ButtonHexToReal = static_cast<QPushButton*>(find("ButtonHexToReal"));
  ButtonRealToHex = static_cast<QPushButton*>(find("ButtonRealToHex"));
  ButtonClose = static_cast<QPushButton*>(find("ButtonClose"));
  ButtonInc = static_cast<QPushButton*>(find("ButtonInc"));
  ButtonDec = static_cast<QPushButton*>(find("ButtonDec"));
  ButtonBai = static_cast<QPushButton*>(find("ButtonBai"));
  ButtonHanbun = static_cast<QPushButton*>(find("ButtonHanbun"));
  ButtonHanten = static_cast<QPushButton*>(find("ButtonHanten"));

  // Tab order runs depth-first: the window's components by TabOrder, each
  // directly followed by its own children by TabOrder.
  auto by_tab_order = [](const char* parent) {
    QList<const ComponentDesign*> list;
    for (const ComponentDesign& design : kFormDuvrelComponents) {
      if ((design.parent == nullptr) == (parent == nullptr) &&
          (parent == nullptr || qstrcmp(design.parent, parent) == 0)) {
        list.append(&design);
      }
    }
    std::stable_sort(list.begin(), list.end(),
                     [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
    return list;
  };
  QList<QWidget*> sequence;
  for (const ComponentDesign* own : by_tab_order(nullptr)) {
    direct_components_.append(find(own->name));
    sequence.append(find(own->name));
    for (const ComponentDesign* child : by_tab_order(own->name)) sequence.append(find(child->name));
  }
  for (qsizetype i = 1; i < sequence.size(); ++i) setTabOrder(sequence[i - 1], sequence[i]);

  // When the focus moves to a component, scroll it into view.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && canvas_->isAncestorOf(now)) client_area_->ensureWidgetVisible(now, 0, 0);
  });

  move(window.left, window.top);
  resize(window.clientWidth, window.clientHeight);
}

bool TFormDuvrel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_area_) {
    // The client area scrolls by its bars and by the focus, never by keys.
    return event->type() == QEvent::KeyPress;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  auto* field = qobject_cast<QLineEdit*>(widget);
  if (event->type() == QEvent::FocusIn && field) {
    // A field reached by the keyboard or by activation selects its whole
    // text; a mouse click leaves the caret where it was clicked.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason) field->selectAll();
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  return field ? FieldKeyPress(field, key) : ControlKeyPress(widget, key);
}

bool TFormDuvrel::FieldKeyPress(QLineEdit* field, QKeyEvent* key) {
  if (field == EditReal || field == EditHex) {
    // Only Enter matters to EditKeyDown; other keys reach it with no
    // virtual-key code of their own.
    quint16 vk = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) ? kVkReturn : 0;
    if (vk != 0) {
      Guarded([&] { EditKeyDown(field, vk, key->modifiers()); });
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
  const int index = direct_components_.indexOf(control);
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
  const std::string text = ToBytes(FormDuvrel->EditReal->text());
  const duvrel::Extended x = duvrel::TextToExtended(text, Application->DecimalMark());
  duvrel::StoreRegister(x, RealValue);
  ShowValue();
  FormDuvrel->EditReal->selectAll();
}

void TFormDuvrel::ButtonCloseClick(QObject* /*Sender*/) { close(); }

void TFormDuvrel::ButtonHexToRealClick(QObject* /*Sender*/) {
  const std::string text = ToBytes(FormDuvrel->EditHex->text());
  duvrel::DecodeHexPattern(text, RealValue);
  ShowValue();
  FormDuvrel->EditHex->selectAll();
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
  FormDuvrel->EditReal->selectAll();
}

void TFormDuvrel::FormCreate(QObject* Sender) { ButtonRealToHexClick(Sender); }
