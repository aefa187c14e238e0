#include "PrivateServer.h"
#include "core/postgres/PgConnection.h"
#include "core/postgres/PgTransaction.h"

#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>

#include <bit>
#include <cmath>
#include <limits>

// The connection to a food table on a PostgreSQL server, against a server the test starts itself.
class TestPgConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void textsTravelUnchanged_data();
    void textsTravelUnchanged();
    void numbersTravelExactly_data();
    void numbersTravelExactly();
    void copyStoresAwkwardTextsAsGiven();
    void failedCopyLeavesNothing();
    void transactionsEndWhole_data();
    void transactionsEndWhole();
    void notificationsReachAnotherConnection();
    void locationsAreShownWithoutPassword_data();
    void locationsAreShownWithoutPassword();
    void failuresNeverShowThePassword_data();
    void failuresNeverShowThePassword();
    void faultsTellTheConnectionFromTheStatement_data();
    void faultsTellTheConnectionFromTheStatement();

private:
    qint64 count(const char* table);

    PrivateServer m_server;
    QString m_location;
    PgConnection m_db;
};

void TestPgConnection::initTestCase()
{
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY2(m_server.createDatabase(QStringLiteral("foods"), &error), qPrintable(error));
    // A password in the location: the server trusts the socket and never asks for it, so it
    // shows only where the program itself would leak it.
    m_location = m_server.location(QStringLiteral("foods")) + QStringLiteral("&password=Sesame-42");
}

void TestPgConnection::init()
{
    QString error;
    if (!m_db.isOpen())
        QVERIFY2(m_db.open(m_location, &error), qPrintable(error));
    QVERIFY2(m_db.execute(
                 "DROP TABLE IF EXISTS t; CREATE TABLE t (id bigint PRIMARY KEY, name text, amount float8)", &error),
        qPrintable(error));
}

qint64 TestPgConnection::count(const char* table)
{
    PgResult result;
    QString error;
    if (!m_db.query(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)), {}, &result, &error))
        qWarning() << error;
    return result.rows() == 1 ? result.int64(0, 0) : -1;
}

void TestPgConnection::textsTravelUnchanged_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes") << QStringLiteral("Ann's \"best\" pie; DROP TABLE t; --");
    QTest::newRow("backslashes") << QStringLiteral("C:\\foods\\N \\\\ \\t");
    QTest::newRow("control characters") << QStringLiteral("a\tb\nc\r\nd");
    QTest::newRow("unicode") << QStringLiteral("Crème brûlée, 豆腐, 🍓");
    QTest::newRow("empty") << QStringLiteral("");
    QTest::newRow("null") << QString();
}

void TestPgConnection::textsTravelUnchanged()
{
    QFETCH(QString, text);
    QString error;
    QVERIFY2(m_db.query("INSERT INTO t (id, name) VALUES (1, $1)", { PgConnection::param(text) }, nullptr, &error),
        qPrintable(error));
    PgResult result;
    QVERIFY2(m_db.query("SELECT name, length(name) FROM t WHERE id = $1", { PgConnection::param(1) }, &result, &error),
        qPrintable(error));
    QCOMPARE(result.rows(), 1);
    QCOMPARE(result.isNull(0, 0), text.isNull());
    QCOMPARE(result.text(0, 0), text);
    QCOMPARE(result.bytes(0, 0), text.toUtf8());
    // The server counts characters: the text arrived as UTF-8.
    QCOMPARE(result.int64(0, 1), text.isNull() ? 0 : text.toUcs4().size());
}

void TestPgConnection::numbersTravelExactly_data()
{
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<double>("real");
    QTest::newRow("zero") << qint64(0) << 0.0;
    QTest::newRow("tenth") << qint64(-1) << 0.1;
    QTest::newRow("third") << qint64(1) << 1.0 / 3.0;
    QTest::newRow("tiny") << std::numeric_limits<qint64>::min() << 1e-300;
    QTest::newRow("subnormal") << std::numeric_limits<qint64>::max() << std::numeric_limits<double>::denorm_min();
    QTest::newRow("largest") << qint64(1) << std::numeric_limits<double>::max();
    // The sign of zero is kept: what was stored comes back bit for bit.
    QTest::newRow("negative zero") << qint64(2) << -0.0;
    QTest::newRow("infinity") << qint64(3) << -std::numeric_limits<double>::infinity();
    QTest::newRow("NaN is NULL") << qint64(4) << std::numeric_limits<double>::quiet_NaN();
}

void TestPgConnection::numbersTravelExactly()
{
    QFETCH(qint64, integer);
    QFETCH(double, real);
    QString error;
    QVERIFY2(m_db.query("INSERT INTO t (id, amount) VALUES ($1, $2)",
                 { PgConnection::param(integer), PgConnection::param(real) }, nullptr, &error),
        qPrintable(error));
    PgResult result;
    QVERIFY2(m_db.query("SELECT id, amount FROM t", {}, &result, &error), qPrintable(error));
    QCOMPARE(result.int64(0, 0), integer);
    if (std::isnan(real)) {
        QVERIFY(result.isNull(0, 1));
        QVERIFY(!result.optionalReal(0, 1));
        QVERIFY(std::isnan(result.real(0, 1)));
    } else {
        QCOMPARE(std::bit_cast<quint64>(result.real(0, 1)), std::bit_cast<quint64>(real));
        QCOMPARE(std::bit_cast<quint64>(*result.optionalReal(0, 1)), std::bit_cast<quint64>(real));
    }
}

void TestPgConnection::copyStoresAwkwardTextsAsGiven()
{
    const QStringList awkward = { QStringLiteral("\\N"), QStringLiteral("tab\there"), QStringLiteral("line\nbreak\r"),
        QStringLiteral("back\\slash\\"), QStringLiteral(""), QString(), QStringLiteral("Smørrebrød 🍞") };
    // Enough rows to go to the server in several chunks.
    const int rows = 30000;
    QString error;
    QVERIFY2(m_db.copyStart("COPY t (id, name, amount) FROM STDIN", &error), qPrintable(error));
    for (int i = 0; i < rows; ++i) {
        const QString& name = awkward[i % awkward.size()];
        QVERIFY2(m_db.copyRow({ PgConnection::param(i), PgConnection::param(name),
                                  PgConnection::param(i % 3 == 0 ? std::nan("") : i / 10.0) },
                     &error),
            qPrintable(error));
    }
    QVERIFY2(m_db.copyFinish(&error), qPrintable(error));

    PgResult result;
    QVERIFY2(m_db.query("SELECT id, name, amount FROM t ORDER BY id", {}, &result, &error), qPrintable(error));
    QCOMPARE(result.rows(), rows);
    for (int i = 0; i < rows; ++i) {
        const QString& name = awkward[i % awkward.size()];
        QCOMPARE(result.isNull(i, 1), name.isNull());
        QCOMPARE(result.text(i, 1), name);
        QCOMPARE(result.optionalReal(i, 2), i % 3 == 0 ? std::nullopt : std::optional<double>(i / 10.0));
    }
}

void TestPgConnection::failedCopyLeavesNothing()
{
    QString error;
    PgTransaction transaction(m_db);
    QVERIFY2(transaction.begin(&error), qPrintable(error));
    QVERIFY2(m_db.copyStart("COPY t (id, name) FROM STDIN", &error), qPrintable(error));
    for (int i = 0; i < 5000; ++i)
        QVERIFY(m_db.copyRow({ PgConnection::param(i % 4000), PgConnection::param(QStringLiteral("x")) }, &error));
    // The repeated ids break the primary key: the whole copy fails, on a connection that goes on.
    QVERIFY(!m_db.copyFinish(&error));
    QCOMPARE(m_db.lastSqlState(), QByteArray("23505"));
    QVERIFY(!m_db.lostConnection());
    QVERIFY(!transaction.commit(&error));
    QCOMPARE(count("t"), 0);

    // An abandoned copy leaves nothing either.
    QVERIFY2(m_db.copyStart("COPY t (id, name) FROM STDIN", &error), qPrintable(error));
    QVERIFY(m_db.copyRow({ PgConnection::param(1), PgConnection::null() }, &error));
    m_db.copyAbort();
    QCOMPARE(count("t"), 0);
}

void TestPgConnection::transactionsEndWhole_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<qint64>("kept");
    QTest::newRow("committed") << "commit" << qint64(2);
    QTest::newRow("rolled back") << "rollback" << qint64(0);
    QTest::newRow("dropped") << "drop" << qint64(0);
    // The server rolls back a transaction in which a statement failed, even on COMMIT.
    QTest::newRow("failed statement, then commit") << "fail" << qint64(0);
}

void TestPgConnection::transactionsEndWhole()
{
    QFETCH(QString, ending);
    QFETCH(qint64, kept);
    QString error;
    {
        PgTransaction transaction(m_db);
        QVERIFY2(transaction.begin(&error), qPrintable(error));
        QVERIFY(m_db.inTransaction());
        for (qint64 id : { 1, 2 })
            QVERIFY2(m_db.query("INSERT INTO t (id) VALUES ($1)", { PgConnection::param(id) }, nullptr, &error),
                qPrintable(error));
        PgResult updated;
        QVERIFY2(m_db.query("UPDATE t SET name = 'x'", {}, &updated, &error), qPrintable(error));
        QCOMPARE(updated.affectedRows(), 2);
        if (ending == "commit") {
            QVERIFY2(transaction.commit(&error), qPrintable(error));
        } else if (ending == "rollback") {
            transaction.rollback();
        } else if (ending == "fail") {
            QVERIFY(!m_db.query("INSERT INTO t (id) VALUES ($1)", { PgConnection::param(1) }, nullptr, &error));
            QCOMPARE(m_db.lastSqlState(), QByteArray("23505"));
            QVERIFY(!transaction.commit(&error));
            QVERIFY2(error.contains(QLatin1String("none of it was kept")), qPrintable(error));
        }
    }
    QVERIFY(!m_db.inTransaction());
    QCOMPARE(count("t"), kept);
}

void TestPgConnection::notificationsReachAnotherConnection()
{
    QString error;
    PgConnection sender;
    QVERIFY2(sender.open(m_location, &error), qPrintable(error));
    QVERIFY2(m_db.listen(QStringLiteral("Foods changed"), &error), qPrintable(error));
    QSocketNotifier readable(m_db.socket(), QSocketNotifier::Read);
    QSignalSpy woken(&readable, &QSocketNotifier::activated);

    QVERIFY2(
        sender.notify(QStringLiteral("Foods changed"), QStringLiteral("row 7 — Crème"), &error), qPrintable(error));
    QVERIFY2(sender.notify(QStringLiteral("Foods changed"), QStringLiteral("row 8"), &error), qPrintable(error));
    std::vector<PgConnection::Notification> received;
    for (int wait = 0; wait < 50 && received.size() < 2; ++wait) {
        QVERIFY(woken.wait(200) || !woken.isEmpty());
        for (auto& notification : m_db.takeNotifications(&error))
            received.push_back(std::move(notification));
    }
    QCOMPARE(received.size(), size_t(2));
    QCOMPARE(received[0].channel, QStringLiteral("Foods changed"));
    QCOMPARE(received[0].payload, QStringLiteral("row 7 — Crème"));
    QCOMPARE(received[1].payload, QStringLiteral("row 8"));
    QCOMPARE(received[0].backendPid, sender.backendPid());
}

void TestPgConnection::locationsAreShownWithoutPassword_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("server");
    QTest::newRow("user and password") << "postgresql://ann:Sesame-42@db.clinic/foods"
                                       << "postgresql://ann@db.clinic/foods" << true;
    QTest::newRow("short scheme, port, parameters") << "Postgres://ann:Sesame-42@db.clinic:5433/foods?sslmode=require"
                                                    << "Postgres://ann@db.clinic:5433/foods?sslmode=require" << true;
    QTest::newRow("password alone") << "postgresql://:Sesame-42@db.clinic/foods"
                                    << "postgresql://db.clinic/foods" << true;
    QTest::newRow("encoded password") << "postgresql://ann:Ses%40me%2F42@db.clinic/foods"
                                      << "postgresql://ann@db.clinic/foods" << true;
    QTest::newRow("raw @ in password") << "postgresql://ann:Ses@me-42@db.clinic/foods"
                                       << "postgresql://ann@db.clinic/foods" << true;
    QTest::newRow("password parameters")
        << "POSTGRESQL://db.clinic/foods?user=ann&password=Sesame-42&sslmode=require&sslpassword=Sesame-42"
        << "POSTGRESQL://db.clinic/foods?user=ann&sslmode=require" << true;
    QTest::newRow("socket and password parameter") << "postgresql:///foods?host=/run/pg&password=Sesame-42"
                                                   << "postgresql:///foods?host=/run/pg" << true;
    QTest::newRow("several hosts") << "postgresql://ann@db1:5432,db2:5433/foods"
                                   << "postgresql://ann@db1:5432,db2:5433/foods" << true;
    QTest::newRow("keywords") << "host=db.clinic password='Sesame 42' dbname=foods"
                              << "host=db.clinic dbname=foods" << false;
    QTest::newRow("food table file") << "/home/ann/Platewell/foods.db"
                                     << "/home/ann/Platewell/foods.db" << false;
    QTest::newRow("other scheme") << "postgresqlx://db/foods"
                                  << "postgresqlx://db/foods" << false;
}

void TestPgConnection::locationsAreShownWithoutPassword()
{
    QFETCH(QString, location);
    QFETCH(QString, shown);
    QFETCH(bool, server);
    QCOMPARE(PgConnection::isServerLocation(location), server);
    QCOMPARE(PgConnection::displayName(location), shown);
}

void TestPgConnection::failuresNeverShowThePassword_data()
{
    QTest::addColumn<QString>("location");
    const QString socket = QString::fromUtf8(QUrl::toPercentEncoding(m_server.socketDir()));
    const QString port = QString::number(m_server.port());
    QTest::newRow("no such database") << m_server.location(QStringLiteral("nowhere")) + "&password=Sesame-42";
    QTest::newRow("no server") << "postgresql://ann:Sesame-42@%2Fnonexistent%2Fplace/foods";
    QTest::newRow("unknown user") << "postgresql://ghost:Sesame-42@" + socket + ":" + port + "/foods";
    QTest::newRow("raw slash in password") << "postgresql://ann:Se/same-42@" + socket + "/foods";
    QTest::newRow("unknown parameter") << "postgresql:///foods?password=Sesame-42&colour=red";
    QTest::newRow("bad port") << "postgresql://ann:Sesame-42@" + socket + ":notaport/foods";
}

void TestPgConnection::failuresNeverShowThePassword()
{
    QFETCH(QString, location);
    PgConnection db;
    QString error;
    QVERIFY(!db.open(location, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(!error.contains(QLatin1String("Sesame")) && !error.contains(QLatin1String("same-42")), qPrintable(error));
    QVERIFY2(!error.contains(QLatin1Char('\n')), qPrintable(error));
    QVERIFY(db.lostConnection());
    QVERIFY(!db.isOpen());
    QVERIFY(!db.execute("SELECT 1", &error));
    QVERIFY2(!error.contains(QLatin1String("Sesame")), qPrintable(error));
}

void TestPgConnection::faultsTellTheConnectionFromTheStatement_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("sqlState");
    QTest::addColumn<bool>("lost");
    QTest::newRow("syntax error") << "syntax" << QByteArray("42601") << false;
    QTest::newRow("unique key") << "duplicate" << QByteArray("23505") << false;
    QTest::newRow("read-only database") << "read only" << QByteArray("25006") << false;
    QTest::newRow("server process ended") << "terminated" << QByteArray() << true;
    QTest::newRow("server stopped") << "stopped" << QByteArray() << true;
}

void TestPgConnection::faultsTellTheConnectionFromTheStatement()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, sqlState);
    QFETCH(bool, lost);
    QString error;
    const char* insert = "INSERT INTO t (id, name) VALUES ($1, $2)";
    QVERIFY2(
        m_db.query(insert, { PgConnection::param(1), PgConnection::param(QStringLiteral("one")) }, nullptr, &error),
        qPrintable(error));
    QVERIFY2(m_db.listen(QStringLiteral("foods"), &error), qPrintable(error));

    if (fault == "read only")
        QVERIFY(m_db.execute("SET default_transaction_read_only = on", &error));
    else if (fault == "terminated")
        QVERIFY(m_server.terminateBackends(QStringLiteral("foods")));
    else if (fault == "stopped")
        QVERIFY(m_server.stop());
    const bool failed = fault == "syntax"
        ? m_db.execute("SELEC 1", &error)
        : m_db.query(insert, { PgConnection::param(1), PgConnection::param(QStringLiteral("again")) }, nullptr, &error);
    QVERIFY(!failed);
    QCOMPARE(m_db.lostConnection(), lost);
    if (!sqlState.isEmpty())
        QCOMPARE(m_db.lastSqlState(), sqlState);
    QVERIFY2(error.startsWith(QStringLiteral("The ")) && error.contains(PgConnection::displayName(m_location)),
        qPrintable(error));
    QVERIFY2(!error.contains(QLatin1String("Sesame")), qPrintable(error));
    QCOMPARE(m_db.isOpen(), !lost);
    if (fault == "read only")
        QVERIFY(m_db.execute("SET default_transaction_read_only = off", &error));
    if (!lost)
        return;

    if (fault == "stopped") {
        QVERIFY(!m_db.reconnect(&error));
        QVERIFY(m_db.lostConnection());
        QVERIFY2(!error.contains(QLatin1String("Sesame")), qPrintable(error));
        QVERIFY2(m_server.startAgain(&error), qPrintable(error));
    }
    QVERIFY2(m_db.reconnect(&error), qPrintable(error));
    // The statements prepared before are prepared again, and the channel is listened to again.
    QVERIFY2(
        m_db.query(insert, { PgConnection::param(2), PgConnection::param(QStringLiteral("two")) }, nullptr, &error),
        qPrintable(error));
    QCOMPARE(count("t"), 2);
    PgConnection sender;
    QVERIFY2(sender.open(m_location, &error), qPrintable(error));
    QVERIFY(sender.notify(QStringLiteral("foods"), QStringLiteral("back"), &error));
    std::vector<PgConnection::Notification> received;
    for (int wait = 0; wait < 100 && received.empty(); ++wait) {
        QTest::qWait(10);
        received = m_db.takeNotifications(&error);
    }
    QCOMPARE(received.size(), size_t(1));
}

QTEST_GUILESS_MAIN(TestPgConnection)
#include "TestPgConnection.moc"
