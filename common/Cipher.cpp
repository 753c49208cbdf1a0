#include "common/Cipher.h"

#include <sodium.h>

#include <algorithm>
#include <array>

namespace cipher {
namespace {

// The first byte of every enciphered field, so that a later layout can be told apart from this one.
constexpr unsigned char layoutVersion = 1;
constexpr int headerSize = 1 + crypto_secretbox_NONCEBYTES;

// The key is derived, not stretched: the pass phrases are settings of the installation, and the same
// phrase must give the same key on every machine that reads the installed data.
constexpr char keyContext[] = "matchdesk enciphered field key";

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::array<unsigned char, crypto_secretbox_KEYBYTES> deriveKey(const QString& passPhrase)
{
    std::array<unsigned char, crypto_secretbox_KEYBYTES> key {};
    const QByteArray phrase = passPhrase.toUtf8();
    crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(phrase.constData()),
        size_t(phrase.size()), reinterpret_cast<const unsigned char*>(keyContext), sizeof keyContext - 1);
    return key;
}

} // namespace

QByteArray encipherBytes(const QByteArray& plain, const QString& passPhrase)
{
    if (!sodiumReady())
        return {};
    auto key = deriveKey(passPhrase);
    QByteArray out(headerSize + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    bytes[0] = layoutVersion;
    randombytes_buf(bytes + 1, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(bytes + headerSize, reinterpret_cast<const unsigned char*>(plain.constData()),
        size_t(plain.size()), bytes + 1, key.data());
    sodium_memzero(key.data(), key.size());
    return out;
}

std::optional<QByteArray> decipherBytes(const QByteArray& enciphered, const QString& passPhrase)
{
    // The field of a blank record holds no bytes at all; it stands for an empty text.
    if (enciphered.isEmpty())
        return QByteArray();
    if (!sodiumReady() || enciphered.size() < headerSize + int(crypto_secretbox_MACBYTES))
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(enciphered.constData());
    if (bytes[0] != layoutVersion)
        return std::nullopt;
    auto key = deriveKey(passPhrase);
    const int boxSize = int(enciphered.size()) - headerSize;
    QByteArray plain(boxSize - int(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    const int rc = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(plain.data()), bytes + headerSize, size_t(boxSize), bytes + 1, key.data());
    sodium_memzero(key.data(), key.size());
    if (rc != 0)
        return std::nullopt;
    return plain;
}

QByteArray hashPassword(const QString& password)
{
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, utf8.constData(), size_t(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    return QByteArray(hash);
}

bool verifyPassword(const QByteArray& hash, const QString& password)
{
    if (!sodiumReady() || hash.isEmpty() || hash.size() >= int(crypto_pwhash_STRBYTES))
        return false;
    // The stored bytes may come from a damaged table: copy them into a terminated buffer of the size
    // libsodium expects, and refuse anything with a NUL inside.
    if (hash.contains('\0'))
        return false;
    char terminated[crypto_pwhash_STRBYTES] = {};
    std::copy(hash.constBegin(), hash.constEnd(), terminated);
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(terminated, utf8.constData(), size_t(utf8.size())) == 0;
}

} // namespace cipher
