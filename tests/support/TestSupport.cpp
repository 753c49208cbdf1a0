#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>

ScopedDataDirectory::ScopedDataDirectory()
    : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
}

ScopedDataDirectory::~ScopedDataDirectory()
{
    QDir::setCurrent(m_previous);
}

QString ScopedDataDirectory::file(const QString& name) const
{
    return m_dir.path() + QLatin1Char('/') + name;
}

QString testBinaryDirectory()
{
    return QCoreApplication::applicationDirPath();
}
