#pragma once

#include <QByteArray>
#include <QString>

// True when signature is a valid Ed25519 detached signature (64 raw bytes) of the whole file,
// made with the private key whose public half is publicKeyHex (64 hex digits). Any malformed
// input or unreadable file is false.
bool verifyInstallerSignature(const QString &filePath, const QByteArray &signature,
                              const QString &publicKeyHex);
