#include "translation.h"
#include "version.h"
#include "windowfixture.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// The window in the language it is started in: its forms, the program's own texts and Qt's dialog
// buttons all follow.
class TranslationTest : public QObject
{
    Q_OBJECT

private slots:
    void windowSpeaksTheChosenLanguage_data();
    void windowSpeaksTheChosenLanguage();
};

void TranslationTest::windowSpeaksTheChosenLanguage_data()
{
    QTest::addColumn<Language>("language");
    // A button of the main window's form.
    QTest::addColumn<QString>("readingsButton");
    // Composed by the program around the protocol's name, which stays as it is.
    QTest::addColumn<QString>("title");
    // What the device's answer to a write is shown as.
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("qtButtons");

    // Russian first: its Qt translation must be gone again for the English row.
    QTest::newRow("Russian") << Language::Russian << "Показания"
                             << "Pultimo-485 " PULTIMO_VERSION "        Протокол: Korsalin   9600"
                             << "Операция выполнена успешно"
                             << QStringList{"&Да", "&Нет", "Отмена"};
    QTest::newRow("English") << Language::English << "Readings"
                             << "Pultimo-485 " PULTIMO_VERSION "        Protocol: Korsalin   9600"
                             << "Operation completed successfully"
                             << QStringList{"&Yes", "&No", "Cancel"};
}

void TranslationTest::windowSpeaksTheChosenLanguage()
{
    QFETCH(Language, language);
    QFETCH(QString, status);
    const Translation translation(language);
    WindowFixture fixture;

    QTEST(fixture.find<QToolButton>("ToolButton1")->text(), "readingsButton");
    QTEST(fixture.window->windowTitle(), "title");
    fixture.click("BitBtn9");
    QTRY_COMPARE(fixture.status(), status);
    const QMessageBox box(QMessageBox::Question, QString(), QString(),
                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QStringList buttons;
    for (const QMessageBox::StandardButton button :
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        buttons << box.button(button)->text();
    QTEST(buttons, "qtButtons");
    QCOMPARE(fixture.boxes, QStringList());
    fixture.close();
}

QTEST_MAIN(TranslationTest)
#include "tst_translation.moc"
