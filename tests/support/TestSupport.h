#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A temporary data directory that is the current directory while the object lives. With `installed`,
// it holds a freshly installed data store (copied from one installation made once per test program).
class ScopedDataDirectory
{
public:
    explicit ScopedDataDirectory(bool installed = false);
    ~ScopedDataDirectory();
    QString path() const { return m_dir.path(); }
    // path() + "/" + name
    QString file(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// The GB18030 bytes of a text given in UTF-8 (the source's encoding).
QByteArray gbk(const char* utf8Text);
// A whole file written or read as bytes; reading a missing file gives no bytes.
void writeBytes(const QString& path, const QByteArray& bytes);
QByteArray readBytes(const QString& path);

// The folder of the test programs (where matchdesk.conf and the helper programs are).
QString testBinaryDirectory();

// Base of tests that drive windows: the UI services in test mode, every queue and record emptied, a box
// or dialog that the test did not answer fails the test, the program-wide state created afresh, and an
// installed data directory as the current directory.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    ScopedDataDirectory data { true };
};
