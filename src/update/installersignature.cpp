/*
 * Checks a detached Ed25519 signature of an installer file with libsodium; the key check and the
 * verification share one parser, so both accept exactly the same keys.
 */
#include "installersignature.h"

#include <QFile>

#include <sodium.h>

namespace {
using PublicKey = unsigned char[crypto_sign_PUBLICKEYBYTES];

bool parsePublicKey(const QString &hex, PublicKey &key)
{
    const QByteArray text = hex.toLatin1();
    size_t length = 0;
    const char *end = nullptr;
    // The length is checked first, then a strict decode with no ignored characters; the decoded
    // length and the end pointer must both cover the whole text, so a stray or trailing character
    // is refused.
    return text.size() == 2 * crypto_sign_PUBLICKEYBYTES &&
           sodium_hex2bin(key, sizeof key, text.constData(), size_t(text.size()), nullptr, &length,
                          &end) == 0 &&
           length == sizeof key && end == text.constData() + text.size();
}
} // namespace

bool isValidPublicKey(const QString &publicKeyHex)
{
    PublicKey key;
    return parsePublicKey(publicKeyHex, key);
}

bool verifyInstallerSignature(const QString &filePath, const QByteArray &signature,
                              const QString &publicKeyHex)
{
    PublicKey key;
    if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES ||
        !parsePublicKey(publicKeyHex, key))
        return false;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An empty file cannot be mapped; its signature is that of no bytes.
    const qint64 size = file.size();
    const uchar *content = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !content)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char *>(signature.constData()), content,
               size_t(size), key) == 0;
}
