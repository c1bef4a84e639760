// Keeps the rule that only the table modules (src/data) change the suite's tables, and that
// their updates and deletes rest on what was read (data/core/row_image.h). A window that runs
// its own "UPDATE Accounts ..." (by SQLConn().Run, SQLQuery or a text helper), or a table
// module that adds another write by key alone, fails here with its file and line.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <gtest/gtest.h>

#include <map>

namespace {

const QString kRoot = QStringLiteral(MARAVEL_SOURCE_DIR);

// Files outside the table modules that still run SQL of their own, with how many places. An
// entry goes when its file goes through a table module; a new file never comes in.
const std::map<QString, int> kSqlOutsideTableModules = {
    // Attaches the master securities file: no table of the suite is written.
    {"src/engine/master_securities.cpp", 1},
};

// Table modules' updates and deletes by key alone, with how many places: each is to move onto
// WriteChangedColumns or DeleteReadRow (or is a write that rests on nothing read: an added
// amount, a row of the caller's own unit). A table module never adds one.
const std::map<QString, int> kWritesByKeyAlone = {
    {"src/data/accounts/accounts_table.cpp", 1},
    {"src/data/accounts/balances_table.cpp", 5},
    {"src/data/accounts/coa_index.cpp", 1},
    {"src/data/transactions/distributions_table.cpp", 1},
    {"src/data/transactions/memos_table.cpp", 1},
    {"src/data/transactions/transactions_table.cpp", 2},
};

QStringList SuiteTables() {
    QFile schema(kRoot + QStringLiteral("/schema/sqlite.sql"));
    EXPECT_TRUE(schema.open(QIODevice::ReadOnly));
    QStringList tables;
    static const QRegularExpression create(QStringLiteral("CREATE TABLE (\\w+)"));
    auto it = create.globalMatch(QString::fromUtf8(schema.readAll()));
    while (it.hasNext())
        tables << it.next().captured(1);
    return tables;
}

// A line without its // comment (a "//" inside a string is rare enough in SQL texts).
QString Code(const QString& line) {
    const qsizetype at = line.indexOf(QLatin1String("//"));
    return at < 0 ? line : line.left(at);
}

// The places in a file's text that write a suite table by SQL text: a literal that begins an
// UPDATE, INSERT, DELETE or REPLACE of a suite table, or of a table pasted in after it.
QStringList SqlWrites(const QString& text, const QStringList& tables) {
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    static const QRegularExpression write(
        QStringLiteral("^\\s*(UPDATE|INSERT\\s+INTO|DELETE\\s+FROM|REPLACE\\s+INTO)(\\s+[`\\[\"]?(\\w+))?\\s+$|"
                       "^\\s*(UPDATE|INSERT\\s+INTO|DELETE\\s+FROM|REPLACE\\s+INTO)\\s+[`\\[\"]?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        auto it = literal.globalMatch(Code(lines[n]));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = write.match(it.next().captured(1));
            if (!m.hasMatch()) continue;
            const QString table = m.captured(3).isEmpty() ? m.captured(5) : m.captured(3);
            if (table.isEmpty() || tables.contains(table, Qt::CaseInsensitive))
                found << QString::number(n + 1) + QStringLiteral(": ") + lines[n].trimmed();
        }
    }
    return found;
}

// The places that run SQL or build a table module's SQL text.
QStringList SqlRuns(const QString& text) {
    static const QRegularExpression run(QStringLiteral(
        "\\b(SQLConn\\(\\)\\s*\\.\\s*(Run|Execute|RunCached)|conn\\w*\\s*(\\.|->)\\s*(Run|Execute|RunCached)|"
        "SQLQuery|SQLQueryKept|UpdateText|KeptUpdateText|DeleteText|InsertText|KeptInsertText)\\s*\\("));
    QStringList found;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n)
        if (run.match(Code(lines[n])).hasMatch()) found << QString::number(n + 1) + QStringLiteral(": ") + lines[n].trimmed();
    return found;
}

// Updates and deletes a table module builds by key alone (the row-image layer and the text
// helpers themselves are the way to build them).
QStringList KeyOnlyWrites(const QString& text) {
    static const QRegularExpression write(QStringLiteral("\\b(UpdateText|KeptUpdateText|DeleteText)\\s*\\(|\"(UPDATE|DELETE FROM) "));
    QStringList found;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        auto it = write.globalMatch(Code(lines[n]));
        while (it.hasNext()) {
            it.next();
            found << QString::number(n + 1) + QStringLiteral(": ") + lines[n].trimmed();
        }
    }
    return found;
}

// Each source file (path relative to the root) with its text.
std::map<QString, QString> Sources() {
    std::map<QString, QString> files;
    QDirIterator it(kRoot + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        files[QDir(kRoot).relativeFilePath(f.fileName())] = QString::fromUtf8(f.readAll());
    }
    return files;
}

bool InTableModules(const QString& path) {
    return path.startsWith(QLatin1String("src/data/"));
}
// The database layer under the table modules knows no table of the suite.
bool InDatabaseLayer(const QString& path) {
    return path.startsWith(QLatin1String("src/platform/"));
}

// Places over the number allowed for their file (0 when not listed).
void ExpectWithinAllowed(const std::map<QString, QStringList>& places, const std::map<QString, int>& allowed,
                         const char* rule) {
    for (const auto& [path, found] : places) {
        const auto it = allowed.find(path);
        const int allowedCount = it == allowed.end() ? 0 : it->second;
        EXPECT_LE(found.size(), allowedCount)
            << path.toStdString() << ": " << rule << "\n  " << found.join(QStringLiteral("\n  ")).toStdString();
    }
}

} // namespace

TEST(WriteGuard, NoCodeOutsideTheTableModulesWritesTheSuitesTablesBySql) {
    const QStringList tables = SuiteTables();
    ASSERT_TRUE(tables.contains(QStringLiteral("Accounts")) && tables.contains(QStringLiteral("PayeeIdx")));
    std::map<QString, QStringList> writes, runs;
    for (const auto& [path, text] : Sources()) {
        if (InTableModules(path) || InDatabaseLayer(path)) continue;
        if (QStringList w = SqlWrites(text, tables); !w.isEmpty()) writes[path] = w;
        if (QStringList r = SqlRuns(text); !r.isEmpty()) runs[path] = r;
    }
    ExpectWithinAllowed(writes, kSqlOutsideTableModules, "writes a suite table by SQL: go through its table module");
    ExpectWithinAllowed(runs, kSqlOutsideTableModules, "runs SQL of its own: go through a table module");
}

TEST(WriteGuard, TableModulesAddNoUpdateOrDeleteByKeyAlone) {
    std::map<QString, QStringList> writes;
    for (const auto& [path, text] : Sources()) {
        if (!InTableModules(path) || path.startsWith(QLatin1String("src/data/core/row_image.")) ||
            path.startsWith(QLatin1String("src/data/core/table_module.")))
            continue;
        if (QStringList w = KeyOnlyWrites(text); !w.isEmpty()) writes[path] = w;
    }
    ExpectWithinAllowed(writes, kWritesByKeyAlone,
                        "updates or deletes by key alone: use WriteChangedColumns or DeleteReadRow");
}

// The next window written the old way is caught, however it sends its text.
TEST(WriteGuard, CatchesAWindowWrittenTheOldWay) {
    const QStringList tables = SuiteTables();
    const struct {
        const char* code;
        bool write, run;
    } cases[] = {
        {R"(SQLConn().Run("UPDATE Accounts SET Account_Name = ? WHERE Account_No = ?", {name, no});)", true, true},
        {R"(conn.Execute(QStringLiteral("delete from PayeeIdx WHERE Entity_No = 1"));)", true, true},
        {R"(const QString sql = QStringLiteral("UPDATE ") + table + " SET x = 1";)", true, false},
        {R"(SQLQuery(UpdateText(kTable, items, where), rs);)", false, true},
        {R"(ok = ACTSQLUpdateText(a, 15, code, typed.description); // "UPDATE Accounts" in a comment)", false, false},
        {R"(AlertInfo(QStringLiteral("Update the accounts first."));)", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(!SqlWrites(QString::fromUtf8(c.code), tables).isEmpty(), c.write);
        EXPECT_EQ(!SqlRuns(QString::fromUtf8(c.code)).isEmpty(), c.run);
    }
}
