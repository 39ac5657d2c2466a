#pragma once

#include <QApplication>
#include <QByteArrayList>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// The system's look a window test runs in: the font size, and the screen's size and scale. The
// screen and the scale are read once, when the application starts: a test runs them in a copy of
// its program.
namespace SystemLook {

// A row for each system font size, in a column "points".
inline void addFontSizes()
{
    QTest::addColumn<int>("points");
    for (int points = 8; points <= 14; ++points)
        QTest::addRow("%d pt", points) << points;
}

inline void useFontSize(int points)
{
    QFont font = QApplication::font();
    font.setPointSize(points);
    QApplication::setFont(font);
}

// Set in the copy.
inline constexpr char kMarker[] = "PULTIMO_SCREEN_COPY";
inline constexpr int kCopyMs = 10 * 60 * 1000;

inline bool isCopy()
{
    return qEnvironmentVariableIsSet(kMarker);
}

// A row for each of the small logical screens people have, in a column "screen".
inline void addSmallScreens()
{
    QTest::addColumn<QSize>("screen");
    // A small laptop at 100 %; 1920 × 1080 at 150 % and 2560 × 1440 at 200 %.
    QTest::newRow("1024×600") << QSize(1024, 600);
    QTest::newRow("1280×720") << QSize(1280, 720);
}

// Runs the test functions in a copy at `scale` on one screen of `screen` pixels; fails with the
// copy's failures.
inline void verifyPasses(const QStringList &testFunctions, const QByteArray &scale, QSize screen)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
    environment.insert(QLatin1String(kMarker), QStringLiteral("1"));
    QTemporaryDir folder;
    const QString screens = folder.filePath(QStringLiteral("screens.json"));
    QFile file(screens);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": %1,
                                "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96,
                                "dpr": 1}]})")
                   .arg(screen.width())
                   .arg(screen.height())
                   .toUtf8());
    file.close();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=") + screens);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), testFunctions);
    QVERIFY(child.waitForFinished(kCopyMs));
    // The copy's failures without its platform's warnings, which would bury them.
    QByteArrayList failures;
    for (const QByteArray &line : child.readAll().split('\n')) {
        if (!line.startsWith("QWARN") && !line.startsWith("PASS"))
            failures << line;
    }
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             failures.join('\n').constData());
}

} // namespace SystemLook
