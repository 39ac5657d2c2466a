#pragma once

#include <QString>

// Where the update check looks and whose signature a downloaded installer must carry. A setup.cfg
// may override them under "Update" (a test site, a moved host); otherwise the build's values hold.
struct UpdateSettings
{
    // Must answer an echo before the downloads page is fetched.
    QString vendorHost = QStringLiteral("pultimo.ru");
    // Serves the downloads page and the installer; scheme included.
    QString vendorWebHost = QStringLiteral("http://pultimo.ru");
    // The vendor's Ed25519 public key, 64 hex digits; the installer's detached signature must
    // verify against it.
    QString publicKeyHex =
        QStringLiteral("ed2a230d13f74381899586db3d75243b69cfd43038be5e1afeaf12d1d9632764");

    bool operator==(const UpdateSettings &) const = default;

    QString pageUrl() const { return vendorWebHost + QStringLiteral("/sluzhebnye-programmy"); }
    QString installerUrl() const
    {
        return vendorWebHost + QStringLiteral("/sites/default/files/site_user/pultimo.exe");
    }
};
