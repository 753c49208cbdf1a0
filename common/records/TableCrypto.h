#pragma once

#include <QByteArray>
#include <QString>

// Password tables: the whole record file enciphered (libsodium secretbox) under a key derived from the
// table password with argon2id. File layout: magic "MDTBLENC", version byte, salt, nonce, box.
namespace records {

class TableKey
{
public:
    static QByteArray newSalt();
    static TableKey derive(const QString& password, const QByteArray& salt);
    bool isValid() const { return !m_key.isEmpty(); }
    const QByteArray& key() const { return m_key; }
    const QByteArray& salt() const { return m_salt; }
    void clear();

private:
    QByteArray m_key;
    QByteArray m_salt;
};

bool isEncryptedTableFile(const QByteArray& head);
bool readEncryptedTableFile(
    const QString& file, const QString& password, QByteArray* plain, TableKey* key, QString* error);
bool writeEncryptedTableFile(const QString& file, const QByteArray& plain, const TableKey& key, QString* error);

} // namespace records
