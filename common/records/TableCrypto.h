#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Password tables: the whole record file enciphered (libsodium secretbox) under a key derived from the
// table password with argon2id. File layout: magic "MDTBLENC", version byte, salt, nonce, box.
//
// A key is derived once per program run for its password and salt: the derivation is slow by design, and a
// table opened again (the postal-code search opens two tables per search) needs no second one. Keys live in
// locked memory (never swapped out) and are wiped when they are dropped and when the program exits; the
// passwords themselves are not kept, only a keyed hash of them that finds their key.
namespace records {

class TableKey
{
public:
    static QByteArray newSalt();
    // The key of `password` with `salt`; derived when this run has not derived it yet.
    static TableKey derive(const QString& password, const QByteArray& salt);
    // The key for a new table under `password`: the salt and key this run already uses for that password
    // (so that a table written anew each time, as a search result, costs no derivation), else a new salt.
    static TableKey forNewTable(const QString& password);
    bool isValid() const { return m_key != nullptr; }
    // The key's crypto_secretbox_KEYBYTES bytes, in locked memory.
    const unsigned char* bytes() const;
    const QByteArray& salt() const { return m_salt; }
    void clear();

    // How many keys this run has derived (for tests: a table opened again derives none).
    static int derivationCount();
    // Forgets every key this run has derived and wipes them (the program's exit does the same).
    static void forgetDerivedKeys();

    struct Slot;

private:
    std::shared_ptr<Slot> m_key;
    QByteArray m_salt;
};

bool isEncryptedTableFile(const QByteArray& head);
bool readEncryptedTableFile(
    const QString& file, const QString& password, QByteArray* plain, TableKey* key, QString* error);
bool writeEncryptedTableFile(const QString& file, const QByteArray& plain, const TableKey& key, QString* error);

} // namespace records
