#include "common/records/TableCrypto.h"

#include <QFile>
#include <QSaveFile>

#include <sodium.h>

namespace records {

namespace {
const QByteArray magic("MDTBLENC");
const char version = 1;

bool ensureSodium()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}
} // namespace

QByteArray TableKey::newSalt()
{
    ensureSodium();
    QByteArray salt(crypto_pwhash_SALTBYTES, Qt::Uninitialized);
    randombytes_buf(salt.data(), salt.size());
    return salt;
}

TableKey TableKey::derive(const QString& password, const QByteArray& salt)
{
    TableKey k;
    if (!ensureSodium() || salt.size() != crypto_pwhash_SALTBYTES)
        return k;
    const QByteArray pw = password.toUtf8();
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), key.size(), pw.constData(), pw.size(),
            reinterpret_cast<const unsigned char*>(salt.constData()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return k;
    k.m_key = key;
    k.m_salt = salt;
    return k;
}

void TableKey::clear()
{
    if (!m_key.isEmpty())
        sodium_memzero(m_key.data(), m_key.size());
    m_key.clear();
    m_salt.clear();
}

bool isEncryptedTableFile(const QByteArray& head)
{
    return head.startsWith(magic);
}

bool readEncryptedTableFile(
    const QString& file, const QString& password, QByteArray* plain, TableKey* key, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取表文件：%1").arg(file);
        return false;
    }
    const QByteArray all = f.readAll();
    const int header = int(magic.size()) + 1 + crypto_pwhash_SALTBYTES + crypto_secretbox_NONCEBYTES;
    if (!all.startsWith(magic) || all.size() < header + int(crypto_secretbox_MACBYTES)
        || all[magic.size()] != version) {
        *error = QStringLiteral("表文件已损坏：%1").arg(file);
        return false;
    }
    const QByteArray salt = all.mid(magic.size() + 1, crypto_pwhash_SALTBYTES);
    const QByteArray nonce = all.mid(magic.size() + 1 + crypto_pwhash_SALTBYTES, crypto_secretbox_NONCEBYTES);
    const QByteArray box = all.mid(header);
    TableKey k = TableKey::derive(password, salt);
    if (!k.isValid()) {
        *error = QStringLiteral("无法计算表密钥");
        return false;
    }
    QByteArray out(box.size() - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()),
            reinterpret_cast<const unsigned char*>(box.constData()), box.size(),
            reinterpret_cast<const unsigned char*>(nonce.constData()),
            reinterpret_cast<const unsigned char*>(k.key().constData()))
        != 0) {
        *error = QStringLiteral("表密码错误，或表文件已损坏：%1").arg(file);
        return false;
    }
    *plain = out;
    *key = k;
    return true;
}

bool writeEncryptedTableFile(const QString& file, const QByteArray& plain, const TableKey& key, QString* error)
{
    if (!ensureSodium() || !key.isValid()) {
        *error = QStringLiteral("无法计算表密钥");
        return false;
    }
    QByteArray nonce(crypto_secretbox_NONCEBYTES, Qt::Uninitialized);
    randombytes_buf(nonce.data(), nonce.size());
    QByteArray box(plain.size() + crypto_secretbox_MACBYTES, Qt::Uninitialized);
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(box.data()),
        reinterpret_cast<const unsigned char*>(plain.constData()), plain.size(),
        reinterpret_cast<const unsigned char*>(nonce.constData()),
        reinterpret_cast<const unsigned char*>(key.key().constData()));
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("无法写入表文件：%1").arg(file);
        return false;
    }
    f.write(magic);
    f.write(&version, 1);
    f.write(key.salt());
    f.write(nonce);
    f.write(box);
    if (!f.commit()) {
        *error = QStringLiteral("无法写入表文件：%1").arg(file);
        return false;
    }
    return true;
}

} // namespace records
