#pragma once

#include <QByteArray>
#include <QString>

// True when publicKeyHex is an Ed25519 public key: 64 hex digits.
bool isValidPublicKey(const QString &publicKeyHex);

// True when signature is a valid Ed25519 detached signature (64 raw bytes) of the whole file,
// made with the private key whose public half is publicKeyHex. Any malformed input or unreadable
// file is false. The file is mapped, not read into memory.
bool verifyInstallerSignature(const QString &filePath, const QByteArray &signature,
                              const QString &publicKeyHex);
