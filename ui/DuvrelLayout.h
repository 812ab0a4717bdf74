// The window FormDuvrel as data: its own settings and its fourteen
// components, in the order in which they are created. Positions and sizes are
// pixels at 96 dpi; a font height is negative, its magnitude the character
// height in pixels. TFormDuvrel builds itself from these tables and nothing
// else; the area that scrolls is as large as the components reach.
#pragma once

#include <QRgb>
#include <QStringList>
#include <array>

enum class ComponentClass { kPanel, kEdit, kButton };

// The event handlers of TFormDuvrel that the layout binds to events.
enum class Handler {
  kNone,
  kButtonRealToHexClick,
  kButtonCloseClick,
  kButtonHexToRealClick,
  kEditKeyDown,
  kButtonIncClick,
  kFormCreate,
};

struct FontDesign {
  const char* name;  // the face as the design names it
  int height;        // negative: character height in pixels
  bool bold;
};

struct ComponentDesign {
  const char* name;
  ComponentClass cls;
  const char* parent;  // nullptr: the window itself
  int left, top, width, height;
  const char* text;  // Caption of a panel or button, Text of a field
  FontDesign font;
  int tabOrder;
  bool tabStop;
  int tag;
  bool readOnly;
  Handler event;  // OnClick of a button, OnKeyDown of a field
  // What a screen reader announces: a field by its panel's caption, a symbol
  // button by what it does. The visible texts stay as designed.
  const char* accessibleName;
};

struct WindowDesign {
  int left, top, width, height;  // outer frame on the screen
  // What a sizeable frame and its title bar took of the outer size on the
  // system the layout was made on; the rest is the client area.
  int frameWidth, frameHeight;
  const char* caption;
  QRgb color;
  FontDesign font;
  int textHeight;  // height of "0" in the window font when the layout was made
  Handler onCreate;
  const char* accessibleName;  // the title without the spaces that centre it
};

inline constexpr FontDesign kWindowFont{"ＭＳ Ｐゴシック", -21, false};
inline constexpr FontDesign kPanelFont{"ＭＳ 明朝", -21, true};
inline constexpr FontDesign kFieldFont{"ＭＳ ゴシック", -21, false};
inline constexpr FontDesign kBinaryFont{"ＭＳ ゴシック", -16, false};
inline constexpr FontDesign kButtonFont{"ＭＳ ゴシック", -27, false};

inline constexpr WindowDesign kFormDuvrelWindow{
    250, 201, 784, 373, 8, 27,
    // 22 ideographic spaces push the title towards the middle of the bar.
    "\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000"
    "\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000"
    "実数の内部表現",
    qRgb(0xBB, 0xCC, 0xAA), kWindowFont, 21, Handler::kFormCreate, "実数の内部表現"};

// clang-format off
inline constexpr std::array<ComponentDesign, 14> kFormDuvrelComponents{{
  // name              class                     parent         left top width height text      font         tab stop   tag ro     event                    accessible name
  {"PanelReal",       ComponentClass::kPanel,  nullptr,        12,  21, 740, 50, " 実数",  kPanelFont,  0, false, 0, false, Handler::kNone,                 "実数"},
  {"EditReal",        ComponentClass::kEdit,   "PanelReal",    74,  12, 255, 29, "7",      kFieldFont,  0, true,  0, false, Handler::kEditKeyDown,          "実数"},
  {"PanelHex",        ComponentClass::kPanel,  nullptr,        12, 141, 740, 50, " 16進",  kPanelFont,  1, false, 0, false, Handler::kNone,                 "16進"},
  {"EditHex",         ComponentClass::kEdit,   "PanelHex",     74,  12, 191, 29, "",       kFieldFont,  0, true,  0, false, Handler::kEditKeyDown,          "16進"},
  {"PanelBinary",     ComponentClass::kPanel,  nullptr,        12, 217, 740, 50, " 2進",   kPanelFont,  4, false, 0, false, Handler::kNone,                 "2進"},
  {"EditBinary",      ComponentClass::kEdit,   "PanelBinary",  74,  13, 644, 24, "",       kBinaryFont, 0, false, 0, true,  Handler::kNone,                 "2進"},
  {"ButtonHexToReal", ComponentClass::kButton, nullptr,       197,  83,  50, 50, "↑",      kButtonFont, 3, true,  0, false, Handler::kButtonHexToRealClick, "16進から10進へ変換"},
  {"ButtonRealToHex", ComponentClass::kButton, nullptr,       109,  83,  50, 50, "↓",      kButtonFont, 2, true,  0, false, Handler::kButtonRealToHexClick, "10進から16進へ変換"},
  {"ButtonClose",     ComponentClass::kButton, nullptr,       307, 283,  99, 37, "終了",   kWindowFont, 5, false, 0, false, Handler::kButtonCloseClick,     "終了"},
  {"ButtonInc",       ComponentClass::kButton, nullptr,       284,  83,  50, 50, "+1",     kButtonFont, 6, true,  1, false, Handler::kButtonIncClick,       "1を足す"},
  {"ButtonDec",       ComponentClass::kButton, nullptr,       372,  83,  50, 50, "-1",     kButtonFont, 7, true,  2, false, Handler::kButtonIncClick,       "1を引く"},
  {"ButtonBai",       ComponentClass::kButton, nullptr,       459,  83,  50, 50, "×2",     kButtonFont, 8, true,  3, false, Handler::kButtonIncClick,       "2倍にする"},
  {"ButtonHanbun",    ComponentClass::kButton, nullptr,       547,  83,  50, 50, "÷2",     kButtonFont, 9, true,  4, false, Handler::kButtonIncClick,       "半分にする"},
  {"ButtonHanten",    ComponentClass::kButton, nullptr,       634,  83,  50, 50, "-x",     kButtonFont, 10, true, 5, false, Handler::kButtonIncClick,       "符号を反転する"},
}};
// clang-format on

// The design's face followed by faces with the same metrics that a Linux
// system may have instead (fontconfig does not map the Japanese names itself).
QStringList FontFamilies(const char* face);
