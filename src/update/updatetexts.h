#pragma once

#include <QCoreApplication>
#include <QString>

// What the update service shows to the operator, each text looked up in the translation when it
// is asked for. The notification window's own captions are in updateform.ui.
namespace UpdateTexts {
inline QString checking()
{
    return QCoreApplication::translate("UpdateTexts", "Проверка обновлений...");
}
// Followed by the product name, kDownloadingGap and the version found.
inline QString downloading()
{
    return QCoreApplication::translate("UpdateTexts", "Скачивание ");
}
inline const QString kDownloadingGap = QStringLiteral("   ");
inline QString downloadDone()
{
    return QCoreApplication::translate("UpdateTexts", "Загрузка завершена.");
}
inline QString downloadFailed()
{
    return QCoreApplication::translate("UpdateTexts", "Не удалось загрузить обновление.");
}
// The key that downloads are verified with (setup.cfg, "Update"/"PublicKey") is malformed.
inline QString invalidPublicKey()
{
    return QCoreApplication::translate(
        "UpdateTexts", "Обновления не проверяются: неверный ключ подписи (PublicKey).");
}
} // namespace UpdateTexts
