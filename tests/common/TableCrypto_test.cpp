/*
 * Checks that TableKey derives a libsodium secretbox key from a password and salt exactly as
 * crypto_pwhash with Argon2id at interactive limits does. It also checks that TableKey keeps
 * derived keys so the same pair is not derived twice, holds keys in locked memory and zeroes them
 * when dropped. derivationCount is read before and after each action to count real derivations.
 * forgetDerivedKeys clears the kept keys at the start of each test so the counts do not depend on
 * earlier tests. The last test checks that RecordTable opens and creates password tables without
 * deriving again.
 */
#include "common/records/TableCrypto.h"

#include "common/records/RecordTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <sodium.h>

using namespace records;

namespace {

// Copies the crypto_secretbox_KEYBYTES bytes of the key into a QByteArray so that keys compare by
// value.
QByteArray keyOf(const TableKey& key)
{
    return QByteArray(reinterpret_cast<const char*>(key.bytes()), crypto_secretbox_KEYBYTES);
}

// The key as libsodium derives it, without the engine's keys.
QByteArray derivedDirectly(const QString& password, const QByteArray& salt)
{
    // The password is hashed as its UTF-8 bytes; a key hashed from another encoding would not
    // match the engine's.
    const QByteArray pw = password.toUtf8();
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    // crypto_pwhash reads crypto_pwhash_SALTBYTES bytes from the salt pointer, so salt must be at
    // least that long; a result other than 0 means the derivation failed and the key stays zeroed.
    EXPECT_EQ(crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), key.size(), pw.constData(), pw.size(),
                  reinterpret_cast<const unsigned char*>(salt.constData()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                  crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13),
        0);
    return key;
}

// The "Locked:" kilobytes of the memory mapping that holds `address`, from /proc/self/smaps.
int lockedKilobytesAt(const void* address)
{
    // The result is -1 when smaps cannot be opened, for example on a system without /proc.
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const auto at = quintptr(address);
    // Each mapping in smaps begins with a header line giving its start and end in hex, and the
    // field lines up to the next header belong to it.
    const QRegularExpression range(QStringLiteral("^([0-9a-f]+)-([0-9a-f]+) "));
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QRegularExpressionMatch m = range.match(QString::fromLatin1(line));
        if (m.hasMatch()) {
            // The range is half open, because the end address lies past the mapping. inside is set
            // anew at each header, so only the fields of the mapping that holds the address count.
            inside = m.captured(1).toULongLong(nullptr, 16) <= at && at < m.captured(2).toULongLong(nullptr, 16);
        } else if (inside && line.startsWith("Locked:")) {
            // For "Locked:       4 kB", mid(7) leaves "       4 kB", trimmed gives "4 kB", and the
            // first word gives 4.
            return line.mid(7).trimmed().split(' ').first().toInt();
        }
    }
    // The result is also -1 when no mapping holds the address or no Locked line follows its
    // header.
    return -1;
}

} // namespace

// Built with AddressSanitizer (gcc says so by __SANITIZE_ADDRESS__, clang by __has_feature).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
// Neither gcc's macro nor clang's __has_feature is available, so the build is taken as
// unsanitised.
constexpr bool underAddressSanitizer = false;
#endif

TEST(TableKey, DerivedOncePerPasswordAndSaltAndAgainForAnotherOfEither)
{
    // Clearing the kept keys makes the first derive below a real derivation.
    TableKey::forgetDerivedKeys();
    const QByteArray salt = TableKey::newSalt();
    const QByteArray otherSalt = TableKey::newSalt();
    const int before = TableKey::derivationCount();

    const TableKey first = TableKey::derive(QStringLiteral("927415"), salt);
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(keyOf(first), derivedDirectly(QStringLiteral("927415"), salt));
    const TableKey again = TableKey::derive(QStringLiteral("927415"), salt);
    EXPECT_EQ(keyOf(again), keyOf(first));
    // The second derive of the same pair is served from the kept keys, so the count rises by one
    // for the two calls.
    EXPECT_EQ(TableKey::derivationCount(), before + 1);

    const TableKey otherPassword = TableKey::derive(QStringLiteral("927416"), salt);
    EXPECT_EQ(keyOf(otherPassword), derivedDirectly(QStringLiteral("927416"), salt));
    const TableKey changedSalt = TableKey::derive(QStringLiteral("927415"), otherSalt);
    EXPECT_EQ(keyOf(changedSalt), derivedDirectly(QStringLiteral("927415"), otherSalt));
    // The other password and the other salt each cost one derivation: 1 + 1 + 1 = 3.
    EXPECT_EQ(TableKey::derivationCount(), before + 3);
    EXPECT_NE(keyOf(otherPassword), keyOf(first));
    EXPECT_NE(keyOf(changedSalt), keyOf(first));
}

TEST(TableKey, KeysLieInLockedMemoryAndAreWipedWhenDropped)
{
    TableKey::forgetDerivedKeys();
    TableKey key = TableKey::derive(QStringLiteral("574"), TableKey::newSalt());
    ASSERT_TRUE(key.isValid());
    // The raw pointer is kept past clear() so that the slot can be read after the key is dropped.
    const unsigned char* bytes = key.bytes();
    // AddressSanitizer turns mlock into nothing (scripts/sanitize.sh): there no page is locked.
    if (!underAddressSanitizer) {
        // A result of -1 from a failed lookup fails this check just as 0 does.
        EXPECT_GT(lockedKilobytesAt(bytes), 0);
    }
    // The key must differ from zero bytes, or the wipe check below would prove nothing.
    EXPECT_NE(keyOf(key), QByteArray(crypto_secretbox_KEYBYTES, '\0'));
    // Both the kept copy and this key are dropped before the bytes are read.
    TableKey::forgetDerivedKeys();
    key.clear();
    // The slot stays with the engine's locked pages, zeroed until a next key takes it.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes), crypto_secretbox_KEYBYTES),
        QByteArray(crypto_secretbox_KEYBYTES, '\0'));
}

TEST(TableKey, APasswordTableOpenedAgainOrWrittenAnewDerivesNoKey)
{
    ScopedDataDirectory dir;
    TableKey::forgetDerivedKeys();
    const FieldDefinitions layout { { QStringLiteral("a"), FieldType::Text, 20 } };
    const QString password = QStringLiteral("927415");
    // Creating with a password derives once; afterCreate is read after it so the loop is measured
    // on its own.
    ASSERT_TRUE(RecordTable::createTable(dir.file("qh"), layout, nullptr, password));
    const int afterCreate = TableKey::derivationCount();
    // Each round opens the first table, adds a record, and then creates and opens a second table
    // under the same password. The count after the loop must still equal afterCreate.
    for (int i = 0; i < 3; ++i) {
        RecordTable t;
        ASSERT_TRUE(t.open(dir.file("qh"), password)) << t.errorString().toStdString();
        ASSERT_TRUE(t.addRecord({ Value(QStringLiteral("北京%1").arg(i)) }));
        // A result table written anew under the same password.
        ASSERT_TRUE(RecordTable::createTable(dir.file("qhcx"), layout, nullptr, password));
        RecordTable result;
        ASSERT_TRUE(result.open(dir.file("qhcx"), password)) << result.errorString().toStdString();
    }
    EXPECT_EQ(TableKey::derivationCount(), afterCreate);

    // A wrong password is refused every time, and the right one still opens.
    RecordTable t;
    // A wrong password is refused on both tries; the first refusal leaves nothing that lets the
    // second through.
    EXPECT_FALSE(t.open(dir.file("qh"), QStringLiteral("111111")));
    EXPECT_FALSE(t.open(dir.file("qh"), QStringLiteral("111111")));
    ASSERT_TRUE(t.open(dir.file("qh"), password));
    // One record was added in each of the three rounds.
    EXPECT_EQ(t.recordCount(), 3);
    t.close();

    // The program run after this one derives the key anew, and reads the same table.
    TableKey::forgetDerivedKeys();
    // fresh is read after the keys are forgotten, so reopening must cost exactly one derivation.
    const int fresh = TableKey::derivationCount();
    ASSERT_TRUE(t.open(dir.file("qhcx"), password));
    EXPECT_EQ(TableKey::derivationCount(), fresh + 1);
}
