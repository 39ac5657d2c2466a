#include "translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace {

// Built from translations/pultimo_en.ts into the program's resources.
const QString kProgramEnglish = QStringLiteral(":/i18n/pultimo_en.qm");

// Linux distributions ship Qt's translations one per module; windeployqt merges those a program
// needs into one file.
bool loadQtRussian(QTranslator &translator)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    return translator.load(QStringLiteral("qtbase_ru"), folder) ||
           translator.load(QStringLiteral("qt_ru"), folder);
}

void install(QTranslator &translator, bool loaded, const char *what)
{
    if (loaded)
        QCoreApplication::installTranslator(&translator);
    else
        qWarning("%s not found: texts stay as written", what);
}

} // namespace

Translation::Translation(Language language)
{
    switch (language) {
    case Language::Russian:
        // The program's texts are written in Russian; only Qt's own need translating.
        install(m_qt, loadQtRussian(m_qt), "Qt's Russian translation");
        break;
    case Language::English:
        // Qt's own texts are English already.
        install(m_program, m_program.load(kProgramEnglish), "The English translation");
        break;
    }
}
