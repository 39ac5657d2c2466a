#include "installersignature.h"

#include <QFile>

#include <sodium.h>

namespace {
bool parsePublicKey(const QString &hex, unsigned char (&key)[crypto_sign_PUBLICKEYBYTES])
{
    const QByteArray text = hex.toLatin1();
    size_t length = 0;
    const char *end = nullptr;
    return text.size() == 2 * crypto_sign_PUBLICKEYBYTES &&
           sodium_hex2bin(key, sizeof key, text.constData(), size_t(text.size()), nullptr, &length,
                          &end) == 0 &&
           length == sizeof key && end == text.constData() + text.size();
}
} // namespace

bool verifyInstallerSignature(const QString &filePath, const QByteArray &signature,
                              const QString &publicKeyHex)
{
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES ||
        !parsePublicKey(publicKeyHex, key))
        return false;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    return file.error() == QFile::NoError &&
           crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char *>(signature.constData()),
               reinterpret_cast<const unsigned char *>(content.constData()), size_t(content.size()),
               key) == 0;
}
