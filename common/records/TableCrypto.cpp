/*
 * Seals a table file as one libsodium secretbox: the magic, a version byte, the Argon2id salt, a
 * random nonce, then the sealed bytes. Keys derived from a password and a salt sit in page-locked
 * slots handed out by LockedSlots and shared through Slot pointers. KeyCache keeps up to 16 of
 * them for the run, found by keyed hashes of the password, so a reopened table or a new one with
 * the same password skips Argon2. A key that fails to open a file is dropped from the cache. At
 * exit the cache is cleared first, then every locked page is wiped and unlocked.
 */
#include "common/records/TableCrypto.h"

#include "common/export/ExportFile.h"
#include "common/records/TableStorage.h"

#include <QFile>

#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace records {

namespace {
const QByteArray magic("MDTBLENC");
const char version = 1;
constexpr size_t keyBytes = crypto_secretbox_KEYBYTES;
constexpr size_t tagBytes = crypto_generichash_BYTES;
// Keys kept for their passwords and salts; the least recently used goes first.
constexpr size_t cachedKeys = 16;

bool ensureSodium()
{
    // sodium_init runs once; the static's initialization is thread-safe, and later calls return
    // the first result.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// Pages locked into memory, cut into key slots. A page is locked once and never given back before the
// program's exit (unlocking one key's page would unlock its neighbours too); at the exit every page is
// wiped and unlocked. Never destroyed, so that keys dropped by other static objects find it.
class LockedSlots
{
public:
    static LockedSlots& get()
    {
        static LockedSlots* instance = [] {
            auto* s = new LockedSlots;
            std::atexit(wipeAtExit);
            return s;
        }();
        return *instance;
    }

    unsigned char* take()
    {
        std::lock_guard guard(m_lock);
        // After the exit wipe no slot is handed out: a new Slot gets null bytes, and derive() and
        // ready() then fail.
        if (m_wiped)
            return nullptr;
        if (m_free.empty()) {
            const size_t page = size_t(sysconf(_SC_PAGESIZE));
            // The page is aligned to the page size so that the lock covers exactly this block;
            // with a 4096-byte page and 32-byte keys it yields 128 slots, and any remainder
            // shorter than a key is left unused.
            auto* bytes = static_cast<unsigned char*>(std::aligned_alloc(page, page));
            if (!bytes)
                return nullptr;
            sodium_memzero(bytes, page);
            // Not fatal where the system refuses (a low locked-memory limit): the key still works.
            sodium_mlock(bytes, page);
            m_pages.push_back(bytes);
            for (size_t at = 0; at + keyBytes <= page; at += keyBytes)
                m_free.push_back(bytes + at);
        }
        unsigned char* slot = m_free.back();
        m_free.pop_back();
        return slot;
    }

    void give(unsigned char* slot)
    {
        std::lock_guard guard(m_lock);
        // The slot is zeroed before it goes back, so the next take() hands out a clean one.
        sodium_memzero(slot, keyBytes);
        m_free.push_back(slot);
    }

    static void wipeAtExit();

private:
    std::mutex m_lock;
    std::vector<unsigned char*> m_pages;
    std::vector<unsigned char*> m_free;
    bool m_wiped = false;
};

} // namespace

// One key in locked memory; wiped when the last holder drops it.
struct TableKey::Slot
{
    // Null when no slot could be had; every user checks `bytes` before writing into it.
    unsigned char* bytes = LockedSlots::get().take();
    Slot() = default;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot()
    {
        if (bytes)
            LockedSlots::get().give(bytes);
    }
};

namespace {

using Tag = std::array<unsigned char, tagBytes>;

// The keys this run has derived, found by keyed hashes of their passwords (the passwords are not kept).
struct KeyCache
{
    struct Entry
    {
        Tag passwordTag; // of the password alone
        Tag tag; // of the salt and the password
        QByteArray salt;
        std::shared_ptr<TableKey::Slot> key;
        quint64 used = 0;
    };
    std::mutex lock;
    std::shared_ptr<TableKey::Slot> hashKey; // the key of the hashes, random per run
    std::vector<Entry> entries;
    // Ticks at each use; the `used` stamps it gives order the entries for eviction and for
    // forNewTable's choice of the latest.
    quint64 clock = 0;
    // Counts Argon2 runs only; cache hits do not count.
    int derived = 0;

    static KeyCache& get()
    {
        static KeyCache* cache = new KeyCache;
        return *cache;
    }

    bool ready()
    {
        // The hash key is made on first use, and again after clear() dropped it; tags made under
        // an old hash key never match new ones.
        if (!hashKey) {
            auto k = std::make_shared<TableKey::Slot>();
            if (!k->bytes)
                return false;
            crypto_generichash_keygen(k->bytes);
            hashKey = k;
        }
        return true;
    }

    Tag tagOf(const QByteArray& password, const QByteArray* salt) const
    {
        crypto_generichash_state state;
        crypto_generichash_init(&state, hashKey->bytes, crypto_generichash_KEYBYTES, tagBytes);
        // The leading kind byte keeps the password-only tag and the salted tag apart, so one form
        // can never equal the other.
        const unsigned char kind = salt ? 1 : 0;
        crypto_generichash_update(&state, &kind, 1);
        if (salt)
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(salt->constData()), salt->size());
        crypto_generichash_update(
            &state, reinterpret_cast<const unsigned char*>(password.constData()), password.size());
        Tag tag;
        crypto_generichash_final(&state, tag.data(), tag.size());
        // The state held the password input, so it is wiped before return.
        sodium_memzero(&state, sizeof state);
        return tag;
    }

    static bool same(const Tag& a, const Tag& b) { return sodium_memcmp(a.data(), b.data(), a.size()) == 0; }

    void insert(Entry entry)
    {
        // At 16 entries the one with the smallest `used` stamp is removed before the new one goes
        // in.
        if (entries.size() >= cachedKeys)
            entries.erase(std::min_element(
                entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; }));
        entries.push_back(std::move(entry));
    }

    void clear()
    {
        std::lock_guard guard(lock);
        entries.clear();
        hashKey.reset();
    }
};

// The password's bytes, wiped when they are dropped.
struct PasswordBytes
{
    QByteArray utf8;
    explicit PasswordBytes(const QString& password)
        : utf8(password.toUtf8())
    {
    }
    ~PasswordBytes()
    {
        // Only this UTF-8 copy is wiped; the QString it came from is left as it is.
        if (!utf8.isEmpty())
            sodium_memzero(utf8.data(), utf8.size());
    }
};

void LockedSlots::wipeAtExit()
{
    KeyCache::get().clear();
    LockedSlots& s = get();
    std::lock_guard guard(s.m_lock);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    for (unsigned char* bytes : s.m_pages)
        sodium_munlock(bytes, page); // wipes the page before unlocking it
    // Set under the lock, so no take() running after this point hands out a slot.
    s.m_wiped = true;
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
    // A salt of the wrong size, or a failed sodium start, gives a key with no bytes, which
    // isValid() reports.
    if (!ensureSodium() || salt.size() != crypto_pwhash_SALTBYTES)
        return k;
    KeyCache& cache = KeyCache::get();
    std::lock_guard guard(cache.lock);
    if (!cache.ready())
        return k;
    const PasswordBytes pw(password);
    const Tag tag = cache.tagOf(pw.utf8, &salt);
    for (KeyCache::Entry& e : cache.entries) {
        // A hit needs both the salted tag and the same salt bytes; the hit refreshes the entry's
        // stamp.
        if (KeyCache::same(e.tag, tag) && e.salt == salt) {
            e.used = ++cache.clock;
            k.m_key = e.key;
            k.m_salt = salt;
            return k;
        }
    }
    auto key = std::make_shared<Slot>();
    // Without a slot, or when Argon2 fails, nothing is cached and the key returned stays invalid.
    if (!key->bytes
        || crypto_pwhash(key->bytes, keyBytes, pw.utf8.constData(), pw.utf8.size(),
               reinterpret_cast<const unsigned char*>(salt.constData()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
               crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
            != 0)
        return k;
    ++cache.derived;
    // Both tags are stored, so forNewTable can later find this key by the password alone.
    cache.insert({ cache.tagOf(pw.utf8, nullptr), tag, salt, key, ++cache.clock });
    k.m_key = key;
    k.m_salt = salt;
    return k;
}

TableKey TableKey::forNewTable(const QString& password)
{
    if (!ensureSodium())
        return {};
    {
        KeyCache& cache = KeyCache::get();
        std::lock_guard guard(cache.lock);
        if (!cache.ready())
            return {};
        const Tag passwordTag = cache.tagOf(PasswordBytes(password).utf8, nullptr);
        KeyCache::Entry* latest = nullptr;
        // Of all cached keys for this password, the most recently used one is chosen; its salt
        // goes with it.
        for (KeyCache::Entry& e : cache.entries)
            if (KeyCache::same(e.passwordTag, passwordTag) && (!latest || e.used > latest->used))
                latest = &e;
        // A reused key means a new table shares salt and key with an earlier one; only the first
        // new table for a password pays for Argon2.
        if (latest) {
            latest->used = ++cache.clock;
            TableKey k;
            k.m_key = latest->key;
            k.m_salt = latest->salt;
            return k;
        }
    }
    // The inner scope has released the cache's mutex by now, which matters because derive() takes
    // the same non-recursive mutex.
    return derive(password, newSalt());
}

const unsigned char* TableKey::bytes() const
{
    return m_key ? m_key->bytes : nullptr;
}

void TableKey::clear()
{
    m_key.reset();
    m_salt.clear();
}

int TableKey::derivationCount()
{
    KeyCache& cache = KeyCache::get();
    std::lock_guard guard(cache.lock);
    return cache.derived;
}

void TableKey::forgetDerivedKeys()
{
    KeyCache& cache = KeyCache::get();
    std::lock_guard guard(cache.lock);
    cache.entries.clear();
}

// A key that opened nothing (a wrong password) is not kept.
static void forgetKey(const TableKey& key)
{
    KeyCache& cache = KeyCache::get();
    std::lock_guard guard(cache.lock);
    // Entries are matched by the address of their slot, so only the entry that holds this very key
    // is removed.
    std::erase_if(cache.entries, [&](const KeyCache::Entry& e) { return e.key.get() && e.key->bytes == key.bytes(); });
}

bool isEncryptedTableFile(const QByteArray& head)
{
    return head.startsWith(magic);
}

bool readEncryptedTableFile(
    const QString& file, const QString& password, QByteArray* plain, TableKey* key, QString* error)
{
    QByteArray all;
    if (!storage::readFileStart(file, -1, &all)) {
        *error = QStringLiteral("无法读取表文件：%1").arg(file);
        return false;
    }
    // With libsodium's 16-byte salt and 24-byte nonce the header is 8 + 1 + 16 + 24 = 49 bytes; a
    // file must hold at least 16 MAC bytes past it.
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
    // The size check above keeps this length at zero or more.
    QByteArray out(box.size() - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()),
            reinterpret_cast<const unsigned char*>(box.constData()), box.size(),
            reinterpret_cast<const unsigned char*>(nonce.constData()), k.bytes())
        != 0) {
        // Dropping the key keeps forNewTable from handing out a key derived from a wrong password.
        forgetKey(k);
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
    // Each write draws a fresh nonce while the key and salt stay, so one key seals many writes,
    // each under its own nonce.
    randombytes_buf(nonce.data(), nonce.size());
    QByteArray box(plain.size() + crypto_secretbox_MACBYTES, Qt::Uninitialized);
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(box.data()),
        reinterpret_cast<const unsigned char*>(plain.constData()), plain.size(),
        reinterpret_cast<const unsigned char*>(nonce.constData()), key.bytes());
    ExportFile f(file);
    // The whole file is written from one buffer; any failure of opening, writing or committing
    // reports f.reason().
    if (!f.open() || !f.write(magic + QByteArray(&version, 1) + key.salt() + nonce + box) || !f.commit()) {
        *error = QStringLiteral("无法写入表文件 %1：%2").arg(file, f.reason());
        return false;
    }
    return true;
}

} // namespace records
