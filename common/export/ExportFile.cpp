#include "common/export/ExportFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

qint64 g_writeLimit = -1;

} // namespace

ExportFile::ExportFile(const QString& path)
    : m_file(path)
{
}

ExportFile::~ExportFile()
{
    m_file.cancelWriting();
}

void ExportFile::setWriteLimitForTesting(qint64 bytes)
{
    g_writeLimit = bytes;
}

bool ExportFile::fail(const QString& reason)
{
    m_failed = true;
    m_file.cancelWriting();
    m_error = QStringLiteral("不能写入文件 %1：%2").arg(QDir::toNativeSeparators(m_file.fileName()), reason);
    return false;
}

bool ExportFile::open()
{
    const QFileInfo info(m_file.fileName());
    if (!info.dir().exists())
        return fail(QStringLiteral("文件夹不存在"));
    if (info.isDir())
        return fail(QStringLiteral("已有同名的文件夹"));
    if (!m_file.open(QIODevice::WriteOnly))
        return fail(m_file.errorString());
    return true;
}

bool ExportFile::write(const QByteArray& bytes)
{
    if (m_failed)
        return false;
    if (g_writeLimit >= 0) {
        if (bytes.size() > g_writeLimit) {
            g_writeLimit = 0;
            return fail(QStringLiteral("磁盘已满"));
        }
        g_writeLimit -= bytes.size();
    }
    if (m_file.write(bytes) != bytes.size())
        return fail(m_file.errorString());
    return true;
}

bool ExportFile::commit()
{
    if (m_failed)
        return false;
    if (!m_file.commit())
        return fail(m_file.errorString());
    return true;
}
