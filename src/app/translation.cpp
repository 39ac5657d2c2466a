#include "translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace {

// Russian needs only Qt's own translation: the program's texts are written in it.
const QString kQtRussian = QStringLiteral("qtbase_ru");
// Built from translations/pultimo_en.ts into the program's resources.
const QString kProgramEnglish = QStringLiteral(":/i18n/pultimo_en.qm");

void install(QTranslator &translator, bool loaded, const QString &name)
{
    if (loaded)
        QCoreApplication::installTranslator(&translator);
    else
        qWarning("Translation %s not found", qPrintable(name));
}

} // namespace

Translation::Translation(Language language)
{
    switch (language) {
    case Language::Russian: {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        install(m_qt, m_qt.load(kQtRussian, folder), folder + QLatin1Char('/') + kQtRussian);
        break;
    }
    case Language::English:
        // Qt's own texts are English already.
        install(m_program, m_program.load(kProgramEnglish), kProgramEnglish);
        break;
    }
}
