#include "common/records/EngineMessages.h"
#include "common/records/RecordTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

using namespace records;

namespace {

// The log lines written while the object lives.
class LogCapture
{
public:
    LogCapture() { m_previous = qInstallMessageHandler(&LogCapture::handler); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; }
    QtMessageHandler m_previous = nullptr;
};

// Whether a message holds an English word once the file names in it are taken out.
bool holdsEnglish(QString message, const QString& table)
{
    message.remove(table + QStringLiteral(".edb"));
    message.remove(table + QStringLiteral(".edt"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    return message.contains(word);
}

void makeTable(const QString& path)
{
    QString error;
    ASSERT_TRUE(RecordTable::createTable(path,
        { { QStringLiteral("name"), FieldType::Text, 10 }, { QStringLiteral("note"), FieldType::Memo, 0 } }, &error))
        << error.toStdString();
    RecordTable t;
    ASSERT_TRUE(t.open(path));
    ASSERT_TRUE(t.beginTransaction());
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(t.addRecord({ Value(QStringLiteral("n%1").arg(i)), Value::memo(QString(300, QLatin1Char('x'))) }));
    ASSERT_TRUE(t.commitTransaction());
}

} // namespace

TEST(EngineMessages, DamagedMemoFilesAreReportedInChineseWithTheFileAndTheEnginesWordsGoToTheLog)
{
    struct Damage
    {
        const char* what;
        std::function<void(QByteArray&)> apply;
        const char* engineWords;
    };
    const QList<Damage> damages {
        { "cut short", [](QByteArray& b) { b.truncate(b.size() / 3); }, "malformed" },
        { "zeroed", [](QByteArray& b) { b.fill('\0'); }, "not a database" },
        { "garbled header", [](QByteArray& b) { b.replace(0, 16, QByteArray(16, 'Z')); }, "not a database" },
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        ScopedDataDirectory dir;
        const QString path = dir.file(QStringLiteral("t"));
        makeTable(path);
        QByteArray bytes = readBytes(path + QStringLiteral(".edt"));
        damage.apply(bytes);
        writeBytes(path + QStringLiteral(".edt"), bytes);

        LogCapture log;
        LogCapture::lines().clear();
        RecordTable t;
        ASSERT_FALSE(t.open(path));
        const QString message = t.errorString();
        EXPECT_TRUE(message.contains(path + QStringLiteral(".edt"))) << message.toStdString();
        EXPECT_FALSE(holdsEnglish(message, path)) << message.toStdString();
        EXPECT_TRUE(LogCapture::lines().join(QLatin1Char('\n')).contains(QLatin1String(damage.engineWords)))
            << LogCapture::lines().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(EngineMessages, EveryResultCodeHasAChineseReason)
{
    LogCapture log;
    QList<int> codes;
    for (int code = SQLITE_ERROR; code <= SQLITE_NOTADB; ++code)
        codes << code;
    codes << SQLITE_IOERR_SHORT_READ << SQLITE_IOERR_WRITE << SQLITE_READONLY_DBMOVED << SQLITE_CANTOPEN_ISDIR
          << SQLITE_CONSTRAINT_UNIQUE << SQLITE_BUSY_TIMEOUT;
    for (int code : codes) {
        const QString reason = engineReason(code, QString::fromUtf8(sqlite3_errstr(code)));
        EXPECT_FALSE(reason.isEmpty()) << code;
        EXPECT_FALSE(holdsEnglish(reason, QString())) << code << " " << reason.toStdString();
    }
}

TEST(EngineMessages, AMissingTableOrColumnKeepsItsName)
{
    LogCapture log;
    const QString table = engineReason(SQLITE_ERROR, QStringLiteral("no such table: m.memo"));
    EXPECT_TRUE(table.contains(QLatin1String("m.memo"))) << table.toStdString();
    EXPECT_FALSE(holdsEnglish(QString(table).remove(QLatin1String("m.memo")), QString()));
    const QString column = engineReason(SQLITE_ERROR, QStringLiteral("no such column: f7"));
    EXPECT_TRUE(column.contains(QLatin1String("f7"))) << column.toStdString();
    EXPECT_FALSE(holdsEnglish(engineReason(SQLITE_ERROR, QStringLiteral("near \"x\": syntax error")), QString()));
}
