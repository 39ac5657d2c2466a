#pragma once

#include <QString>

// What the update service shows to the operator. The notification window's own captions are in
// updateform.ui.
namespace UpdateTexts {
inline const QString kChecking = QStringLiteral("Проверка обновлений...");
// Followed by the product name, kDownloadingGap and the version found.
inline const QString kDownloading = QStringLiteral("Скачивание ");
inline const QString kDownloadingGap = QStringLiteral("   ");
inline const QString kDownloadDone = QStringLiteral("Загрузка завершена.");
inline const QString kDownloadFailed = QStringLiteral("Не удалось загрузить обновление.");
// The key that downloads are verified with (setup.cfg, "Update"/"PublicKey") is malformed.
inline const QString kInvalidPublicKey =
    QStringLiteral("Обновления не проверяются: неверный ключ подписи (PublicKey).");
} // namespace UpdateTexts
