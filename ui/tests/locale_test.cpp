// The window in a Japanese session (see CMakeLists.txt): Qt's own texts, such
// as a field's context menu, come in Japanese; the error box keeps its "OK".
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "Application.h"
#include "DuvrelU.h"
#include "test_application.h"

class LocaleTest : public QObject {
  Q_OBJECT

 private slots:
  void qtTextsInTheUsersLanguage();
};

void LocaleTest::qtTextsInTheUsersLanguage() {
  QCOMPARE(QLocale::system().language(), QLocale::Japanese);
  Application->CreateForm(FormDuvrel);
  const std::unique_ptr<TFormDuvrel> form(FormDuvrel);
  const std::unique_ptr<QMenu> menu(FormDuvrel->EditReal->createStandardContextMenu());
  QStringList entries;
  for (const QAction* action : menu->actions()) {
    if (!action->isSeparator()) entries.append(action->text().section(u'\t', 0, 0));
  }
  QCOMPARE(entries,
           QStringList({u"元に戻す(&U)"_qs, u"やり直す(&R)"_qs, u"切り取り(&T)"_qs,
                        u"コピー(&C)"_qs, u"貼り付け(&P)"_qs, u"削除"_qs, u"すべてを選択"_qs}));
  const auto box = Application->CreateErrorBox(duvrel::EOverflow());
  QCOMPARE(box->button(QMessageBox::Ok)->text(), u"OK"_qs);
}

int main(int argc, char** argv) {
  TestApplication application(argc, argv);
  LocaleTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "locale_test.moc"
