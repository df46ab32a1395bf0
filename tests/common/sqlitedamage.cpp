#include "sqlitedamage.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>
#include <QVariant>

namespace {

// The page size and the root page of `table`, read through a connection of
// its own; 0 when unknown.
QPair<int, int> rootPage(const QString &path, const QString &table)
{
    const QString name = QUuid::createUuid().toString();
    QPair<int, int> found {0, 0};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("PRAGMA page_size")) && query.next())
                found.first = query.value(0).toInt();
            query.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"));
            query.addBindValue(table);
            if (query.exec() && query.next())
                found.second = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

} // namespace

bool damageSqliteFile(const QString &path, const QString &kind, const QString &table)
{
    if (QFile::exists(path + QStringLiteral("-wal")))
        return false;
    const auto [pageSize, root] = rootPage(path, table);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    if (kind == QLatin1String("random")) {
        QByteArray bytes(int(file.size()), '\0');
        for (char &c : bytes)
            c = char(QRandomGenerator::global()->bounded(256));
        return file.write(bytes) == bytes.size();
    }
    if (kind == QLatin1String("truncated"))
        return pageSize > 0 && file.size() > pageSize && file.resize(pageSize);
    if (kind == QLatin1String("zero bytes"))
        return file.resize(0);
    if (kind == QLatin1String("table root")) {
        // Page 1 holds the schema, so a table's root is never the first page.
        if (pageSize <= 0 || root < 2 || !file.seek(qint64(root - 1) * pageSize))
            return false;
        const QByteArray junk(pageSize, '\xff');
        return file.write(junk) == junk.size();
    }
    return false;
}

void addSqliteDamageRows(const QString &table)
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("setAside");
    QTest::newRow("random bytes") << "random" << true;
    QTest::newRow("truncated") << "truncated" << true;
    QTest::newRow("zero bytes") << "zero bytes" << false;
    QTest::newRow(qPrintable("damaged " + table + " root")) << "table root" << true;
}
