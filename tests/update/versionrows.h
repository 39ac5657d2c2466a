#pragma once

#include "version.h"

#include <QString>
#include <QTest>

inline const QString kProduct = QStringLiteral("Pultimo-485");
inline const QString kCurrentVersion = QStringLiteral(PULTIMO_VERSION);

// Pages of the downloads site and what the version scan must make of them: whether a version is
// offered (the product name is there, and no more than 32 characters of version behind it), and
// the version text read. A different text (even an older version or none) is offered.
inline void addVersionRows()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("hasVersion");
    QTest::addColumn<QString>("found");

    QTest::newRow("same version") << "<p>Pultimo-485 " + kCurrentVersion + "</p>" << true
                                  << kCurrentVersion;
    QTest::newRow("newer version") << "Pultimo-485 4.15 x" << true << "4.15";
    QTest::newRow("letter before an older version") << "Pultimo-485 v4.13;" << true << "4.13";
    QTest::newRow("no gap: first digit passed over") << "Pultimo-4854.15 x" << true << ".15";
    QTest::newRow("last character never examined") << "Pultimo-485 4.15" << true << "4.1";
    QTest::newRow("no version behind the name") << "Pultimo-485 скоро!" << true << "";
    QTest::newRow("name ends the page") << "Pultimo-485" << true << "";
    QTest::newRow("only the first occurrence counts")
        << "Pultimo-485 4.14; Pultimo-485 4.15;" << true << "4.14";
    QTest::newRow("digits of any script") << "Pultimo-485 ٤.١٥ x" << true << "٤.١٥";
    QTest::newRow("name with other case") << "pultimo-485 4.15 x" << false << "";
    QTest::newRow("name absent") << "Другие программы 4.15 x" << false << "";
    QTest::newRow("32 characters")
        << "Pultimo-485 " + QString(31, u'4') + ". x" << true << QString(31, u'4') + ".";
    QTest::newRow("33 characters: no version")
        << "Pultimo-485 " + QString(33, u'5') + " x" << false << "";
    QTest::newRow("a million digits: no version")
        << "Pultimo-485 " + QString(1000000, u'5') + " x" << false << "";
}
