/*
 * Checks that once useChineseQtTexts() reports success, the Yes and No buttons of a QMessageBox
 * carry Chinese captions with their mnemonics; the box is built but not shown.
 */
#include "platform/gui/qt_texts.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class tst_QtTexts : public QObject
{
    Q_OBJECT

private slots:
    void messageBoxButtonsAreChinese();
};

void tst_QtTexts::messageBoxButtonsAreChinese()
{
    QVERIFY(platform::useChineseQtTexts());
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
}

QTEST_MAIN(tst_QtTexts)
#include "tst_qt_texts.moc"
