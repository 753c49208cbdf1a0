/*
 * Provides the shared test helpers: a temporary current directory, which can be filled with a copy
 * of an installed data store, plus reading and writing whole files as bytes and GB18030 encoding.
 * The installed store is made once per program. It is taken from MATCHDESK_TEST_DATA or produced
 * by running the program's installer, and each ScopedDataDirectory then copies it afresh.
 */
#include "tests/support/TestSupport.h"

#include "common/records/RecordTable.h"
#include "common/text/Gb18030.h"
#include "foundation/logic/DataStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

namespace {

// Copies the whole tree under `from`, hidden entries included, into `to`. It returns false at the
// first folder it cannot make or file it cannot copy, and QFile::copy does not overwrite an
// existing file.
bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir base(from);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + QLatin1Char('/') + base.relativeFilePath(src);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(dst))
                return false;
        } else if (!QFile::copy(src, dst)) {
            return false;
        }
    }
    return true;
}

// The installation every test copies. Under CTest one installation serves the whole run (MATCHDESK_TEST_DATA,
// written by the run's first test); a test program started by hand installs once for itself.
const QString& installedTemplate()
{
    static QTemporaryDir dir;
    // The lambda runs once, and its result is kept for every later call. This includes the empty
    // path left by a failed install, so a failed install is not retried.
    static const QString path = [] {
        const QString shared = qEnvironmentVariable("MATCHDESK_TEST_DATA");
        // The shared directory is used only when it already holds the member table.
        if (!shared.isEmpty() && records::RecordTable::tableExists(shared + QLatin1Char('/') + datastore::memberTable))
            return shared;
        // The program's own installer, as the run's first test uses it: logic tests link no installer.
        const QString target = dir.path() + QStringLiteral("/data");
        const int exitCode = QProcess::execute(
            testBinaryDirectory() + QStringLiteral("/matchdesk"), { QStringLiteral("--install-data"), target });
        if (exitCode != 0) {
            ADD_FAILURE() << "installing the data directory failed: matchdesk --install-data gave " << exitCode;
            return QString();
        }
        return target;
    }();
    return path;
}

} // namespace

ScopedDataDirectory::ScopedDataDirectory(bool installed)
    : m_previous(QDir::currentPath())
{
    // An empty template leaves the directory empty; the failure was already reported when the
    // install failed.
    if (installed && !installedTemplate().isEmpty()) {
        EXPECT_TRUE(copyTree(installedTemplate(), m_dir.path()));
    }
    QDir::setCurrent(m_dir.path());
}

ScopedDataDirectory::~ScopedDataDirectory()
{
    // This runs before m_dir is destroyed, so the current directory has left the temporary folder
    // before that folder is removed.
    QDir::setCurrent(m_previous);
}

QString ScopedDataDirectory::file(const QString& name) const
{
    return m_dir.path() + QLatin1Char('/') + name;
}

QByteArray gbk(const char* utf8Text)
{
    return gb18030::encode(QString::fromUtf8(utf8Text));
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A missing file, an unreadable file and an empty file all give empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString testBinaryDirectory()
{
    return QCoreApplication::applicationDirPath();
}
