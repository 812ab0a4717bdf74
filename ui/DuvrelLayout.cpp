#include "DuvrelLayout.h"

#include <QString>

QStringList FontFamilies(const char* face) {
  const QString name = QString::fromUtf8(face);
  // The IPA faces keep the advance widths of the MS faces: half-width
  // characters at half the character height, so the pattern fields fit.
  if (name == u"ＭＳ Ｐゴシック") return {name, u"MS PGothic"_qs, u"IPAPGothic"_qs};
  if (name == u"ＭＳ ゴシック") return {name, u"MS Gothic"_qs, u"IPAGothic"_qs};
  if (name == u"ＭＳ 明朝") return {name, u"MS Mincho"_qs, u"IPAMincho"_qs};
  return {name};
}
