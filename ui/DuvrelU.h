// The converter window: TFormDuvrel, its one instance FormDuvrel, and the
// value register RealValue that every command reads and writes.
#pragma once

#include <QFrame>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

#include "Application.h"
#include "duvrel/value_register.h"

struct ComponentDesign;
struct WindowDesign;

// A raised 1-px frame with its caption painted at the inner left edge,
// vertically centred, in the panel's own font.
class TPanel : public QFrame {
  Q_OBJECT

 public:
  explicit TPanel(QWidget* parent = nullptr);
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

// A single-line field with the two habits of the platform's edit control
// that the window relies on. AutoSelect: a field that becomes the focused
// component by other means than the mouse (Tab, Shift+Tab, the window
// opening) selects its whole text; one that merely gets the focus back with
// its window keeps its caret and selection. HideSelection: the selection
// shows only while the field has the focus.
class TEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TEdit(const QString& text, QWidget* parent = nullptr);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ShowSelection(bool shown);

  // The focus left only because the window lost it (another window became
  // active, or a pop-up opened): the field is still its window's focused
  // component.
  bool focus_kept_in_window_ = false;
};

class TFormDuvrel : public TForm {
  Q_OBJECT

 public:
  explicit TFormDuvrel(QWidget* parent = nullptr);
  // FormDuvrel designates no window once its window is gone.
  ~TFormDuvrel() override;

  TPanel* PanelReal = nullptr;
  TEdit* EditReal = nullptr;
  TPanel* PanelHex = nullptr;
  TEdit* EditHex = nullptr;
  TPanel* PanelBinary = nullptr;
  TEdit* EditBinary = nullptr;
  QPushButton* ButtonHexToReal = nullptr;
  QPushButton* ButtonRealToHex = nullptr;
  QPushButton* ButtonClose = nullptr;
  QPushButton* ButtonInc = nullptr;
  QPushButton* ButtonDec = nullptr;
  QPushButton* ButtonBai = nullptr;
  QPushButton* ButtonHanbun = nullptr;
  QPushButton* ButtonHanten = nullptr;

  // The handlers. None catches an error: the caller runs them through
  // Guarded(), which presents what they throw.
  void ButtonRealToHexClick(QObject* Sender);
  void ButtonCloseClick(QObject* Sender);
  void ButtonHexToRealClick(QObject* Sender);
  // Key is a virtual-key code (13 for Enter); setting it to 0 consumes it.
  void EditKeyDown(QObject* Sender, quint16& Key, Qt::KeyboardModifiers Shift);
  void ButtonIncClick(QObject* Sender);
  void FormCreate(QObject* Sender);

  // The two shapes of handler that the layout binds to events.
  using TNotifyEvent = void (TFormDuvrel::*)(QObject* Sender);
  using TKeyEvent = void (TFormDuvrel::*)(QObject* Sender, quint16& Key,
                                          Qt::KeyboardModifiers Shift);

  // The scrolling client area and the fixed-size canvas inside it that holds
  // the window's own components.
  QScrollArea* ClientArea() const { return client_area_; }
  QWidget* Canvas() const { return canvas_; }
  // Height of "0" in the window font as this system renders it, and the
  // factor by which the layout was scaled to it.
  double LayoutScale() const { return scale_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The steps that build the window from its layout.
  void ApplyWindowSettings(const WindowDesign& design);
  QWidget* CreateComponent(const ComponentDesign& design);
  void BindClick(QPushButton* button, const ComponentDesign& design);
  void BindKeyDown(QLineEdit* field, const ComponentDesign& design);
  void FindComponents();
  void ArrangeTabOrder();
  // The component the layout names, of class T; a layout that has none
  // fails the construction.
  template <typename T>
  T* Find(const char* name) const;

  bool FieldKeyPress(QLineEdit* field, QKeyEvent* key);
  bool ControlKeyPress(QWidget* control, QKeyEvent* key);

  QScrollArea* client_area_ = nullptr;
  QWidget* canvas_ = nullptr;
  QHash<const QObject*, TKeyEvent> key_down_;  // OnKeyDown of the fields that have one
  QList<QWidget*> direct_components_;          // the window's own components in tab order
  double scale_ = 1.0;
};

// Rewrites the three fields from RealValue. The decimal text is made first, so
// when it faults (a signalling NaN) no field has been touched.
void ShowValue();

// The tag a component carries in the layout (0 where none is stored).
int TagOf(const QObject* component);

extern TFormDuvrel* FormDuvrel;
extern duvrel::ValueRegister RealValue;
