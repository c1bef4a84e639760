// Keeps the rule that only the table modules (src/data) change the suite's tables, and that
// their updates and deletes rest on what their caller read (data/core/row_image.h). Code in
// src/ or apps/ that writes a suite table by SQL of its own, however the text is made (one
// literal, literals on several lines, a raw literal, parts joined with a table name or an
// .arg, an upsert, lower-case words), a table module that adds another write by key alone, or
// one that reads the row and at once writes over that fresh read (a compare that can never
// see another user's change), fails here with its file and line.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

const QString kRoot = QStringLiteral(MARAVEL_SOURCE_DIR);

// Files outside the table modules that still run SQL of their own, with how many places. An
// entry goes when its file goes through a table module; a new file never comes in.
const std::map<QString, int> kSqlOutsideTableModules = {
    // Attaches the master securities file: no table of the suite is written.
    {"src/engine/holdings/master_securities.cpp", 1},
    // Makes the demo books in a database it has just created, before any copy of the program
    // opens them (the suite's own set-up does the same).
    {"apps/maravelsql/demo_setup.cpp", 33},
};
// Of those, the places that write a suite table.
const std::map<QString, int> kWritesOutsideTableModules = {
    {"apps/maravelsql/demo_setup.cpp", 36},
};

// Table modules' updates and deletes by key alone, with how many places: each is to move onto
// WriteChangedColumns or DeleteReadRow (or is a write that rests on nothing read: an added
// amount, a row of the caller's own unit). A table module never adds one.
const std::map<QString, int> kWritesByKeyAlone = {
    {"src/data/accounts/accounts_table.cpp", 1},
    {"src/data/accounts/balances_table.cpp", 5},
    {"src/data/accounts/coa_index.cpp", 1},
    // The renumbering walk of an ordered index, inside the unit that holds the index's count row.
    {"src/data/accounts/ordered_index.cpp", 1},
    {"src/data/transactions/distributions_table.cpp", 1},
    {"src/data/transactions/memos_table.cpp", 1},
    // The program's own record of what a statement transaction booked: a transaction number the
    // posting unit was just given can only hold a record left by a deleted transaction, so it goes.
    {"src/data/transactions/statement_bookings_table.cpp", 1},
    {"src/data/transactions/transactions_table.cpp", 2},
};

// Table-module writes over a read of their own whose values nothing consults, with how many
// places. Each other takes the image its caller showed, or read inside its unit; the one left
// writes a new account's year of balances inside the unit that gave out the account's number:
// no user was shown that row, and a row the suite left for the number is the new account's,
// taken over as read. A table module never adds one.
const std::map<QString, int> kWritesOverOwnRead = {{"src/data/transactions/record_wrappers.cpp", 1}};

// ---- the source as tokens: comments gone, every literal (plain, prefixed, raw, on several
// lines) one token holding its text, with the line it starts on.
struct Token {
    enum Kind { Literal, Word, Punct } kind;
    QString text;
    int line;
};

QString Unescaped(const QString& body) {
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] != QLatin1Char('\\') || i + 1 >= body.size()) {
            out += body[i];
            continue;
        }
        const QChar c = body[++i];
        out += c == QLatin1Char('n') ? QChar('\n') : c == QLatin1Char('t') ? QChar('\t') : c;
    }
    return out;
}

std::vector<Token> Tokens(const QString& code) {
    std::vector<Token> tokens;
    int line = 1;
    const qsizetype n = code.size();
    auto at = [&](qsizetype i) { return i < n ? code[i] : QChar(); };
    for (qsizetype i = 0; i < n;) {
        const QChar c = code[i];
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('/')) {
            while (i < n && code[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            i += 2;
            while (i < n && !(code[i] == QLatin1Char('*') && at(i + 1) == QLatin1Char('/'))) {
                if (code[i] == QLatin1Char('\n')) ++line;
                ++i;
            }
            i += 2;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < n && (code[j].isLetterOrNumber() || code[j] == QLatin1Char('_')))
                ++j;
            const QString word = code.mid(i, j - i);
            static const QStringList prefixes = {"u8", "u", "U", "L", "R", "u8R", "uR", "UR", "LR"};
            if (at(j) == QLatin1Char('"') && prefixes.contains(word)) {
                if (word.endsWith(QLatin1Char('R'))) {
                    // R"delim( ... )delim"
                    const qsizetype open = code.indexOf(QLatin1Char('('), j);
                    const QString delim = code.mid(j + 1, open - j - 1);
                    const QString close = QLatin1Char(')') + delim + QLatin1Char('"');
                    const qsizetype end = code.indexOf(close, open);
                    const qsizetype stop = end < 0 ? n : end;
                    const QString body = code.mid(open + 1, stop - open - 1);
                    tokens.push_back({Token::Literal, body, line});
                    line += int(body.count(QLatin1Char('\n')));
                    i = end < 0 ? n : end + close.size();
                    continue;
                }
                i = j; // the plain literal follows
                continue;
            }
            tokens.push_back({Token::Word, word, line});
            i = j;
        } else if (c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n && code[j] != QLatin1Char('"') && code[j] != QLatin1Char('\n'))
                j += code[j] == QLatin1Char('\\') ? 2 : 1;
            tokens.push_back({Token::Literal, Unescaped(code.mid(i + 1, j - i - 1)), line});
            i = j + 1;
        } else if (c == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            while (j < n && code[j] != QLatin1Char('\'') && code[j] != QLatin1Char('\n'))
                j += code[j] == QLatin1Char('\\') ? 2 : 1;
            tokens.push_back({Token::Punct, QStringLiteral("'c'"), line});
            i = j + 1;
        } else if (c.isDigit()) {
            qsizetype j = i;
            while (j < n && (code[j].isLetterOrNumber() || code[j] == QLatin1Char('.') ||
                             code[j] == QLatin1Char('\'')))
                ++j;
            tokens.push_back({Token::Word, code.mid(i, j - i), line});
            i = j;
        } else if ((c == QLatin1Char(':') && at(i + 1) == QLatin1Char(':')) ||
                   (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('>'))) {
            tokens.push_back({Token::Punct, code.mid(i, 2), line});
            i += 2;
        } else {
            tokens.push_back({Token::Punct, QString(c), line});
            ++i;
        }
    }
    return tokens;
}

// ---- SQL texts as the code builds them: literals joined by adjacency or "+", through the
// string wrappers (QStringLiteral, QLatin1String, QString::fromUtf8, ...); any other part (a
// table name, a call, an .arg) is a placeholder. A text ends at anything else.
constexpr QChar kPart = QChar(0x01);

struct SqlText {
    QString text;
    int line;
};

std::vector<SqlText> SqlTexts(const std::vector<Token>& t) {
    static const QStringList wrappers = {
        "QStringLiteral", "QLatin1String", "QLatin1StringView", "QString",     "QStringView", "QByteArray",
        "fromUtf8",       "fromLatin1",    "fromLocal8Bit",     "QLatin1Char", "QChar",       "tr"};
    std::vector<SqlText> out;
    SqlText current{QString(), 0};
    bool hasLiteral = false;
    auto end = [&] {
        if (hasLiteral) out.push_back(current);
        current = {QString(), 0};
        hasLiteral = false;
    };
    auto part = [&](int line) {
        if (current.line == 0) current.line = line;
        current.text += QLatin1Char(' ') + kPart + QLatin1Char(' ');
    };
    // The index past the parenthesis group that opens at i.
    auto skipGroup = [&](size_t i) {
        int depth = 0;
        for (; i < t.size(); ++i) {
            if (t[i].kind != Token::Punct) continue;
            if (t[i].text == QLatin1String("(") || t[i].text == QLatin1String("[")) ++depth;
            if (t[i].text == QLatin1String(")") || t[i].text == QLatin1String("]"))
                if (--depth == 0) return i + 1;
        }
        return i;
    };
    std::vector<bool> wrapperParens; // open parentheses: a wrapper's (seen through) or not
    static const QRegularExpression placeholder(QStringLiteral("%\\d+"));
    for (size_t i = 0; i < t.size(); ++i) {
        const Token& k = t[i];
        if (k.kind == Token::Literal) {
            if (current.line == 0) current.line = k.line;
            current.text += QString(k.text).replace(placeholder, QString(kPart));
            hasLiteral = true;
        } else if (k.kind == Token::Word) {
            const bool call = i + 1 < t.size() && t[i + 1].text == QLatin1String("(");
            if (call && wrappers.contains(k.text)) {
                wrapperParens.push_back(true);
                ++i;
            } else if (call && (hasLiteral || (i > 0 && t[i - 1].text == QLatin1String("+")))) {
                // A call within a text being joined: one part.
                part(k.line);
                i = skipGroup(i + 1) - 1;
            } else if (call) {
                // A call that begins nothing joined: its arguments are texts of their own.
                end();
                wrapperParens.push_back(false);
                ++i;
            } else {
                part(k.line);
            }
        } else if (k.text == QLatin1String("+") || k.text == QLatin1String(".") ||
                   k.text == QLatin1String("::") || k.text == QLatin1String("->")) {
            // joins parts, or names a member of one
        } else if (k.text == QLatin1String("[")) {
            i = skipGroup(i) - 1;
        } else if (k.text == QLatin1String("(")) {
            wrapperParens.push_back(false);
            end();
        } else if (k.text == QLatin1String(")") && !wrapperParens.empty() && wrapperParens.back()) {
            wrapperParens.pop_back();
        } else {
            if (k.text == QLatin1String(")") && !wrapperParens.empty()) wrapperParens.pop_back();
            end();
        }
    }
    end();
    return out;
}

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

// The places that write a suite table by SQL text: an insert, replace, update, delete or
// upsert of a suite table, or of a table put in as a part.
QStringList SqlWrites(const QString& code, const QStringList& tables) {
    const QString table = QStringLiteral("[`\"\\[]?(\\w+|") + kPart + QStringLiteral(")");
    static const QString mods =
        QStringLiteral("(?:(?:LOW_PRIORITY|DELAYED|HIGH_PRIORITY|IGNORE|QUICK|OR\\s+\\w+)\\s+)*");
    const QRegularExpression write(
        QStringLiteral("\\b(?:INSERT\\s+") + mods + QStringLiteral("INTO|REPLACE\\s+") + mods +
            QStringLiteral("INTO|DELETE\\s+") + mods + QStringLiteral("FROM|TRUNCATE(?:\\s+TABLE)?)\\s+") +
            table + QStringLiteral("|\\bUPDATE\\s+") + mods + table +
            QStringLiteral("\\s+SET\\b|\\bUPDATE\\s+") + mods + table + QStringLiteral("\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression upsert(QStringLiteral("\\bON\\s+DUPLICATE\\s+KEY\\s+UPDATE\\b|"
                                                          "\\bON\\s+CONFLICT\\b.*\\bDO\\s+UPDATE\\b"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    QStringList found;
    for (const SqlText& s : SqlTexts(Tokens(code))) {
        bool writes = upsert.match(s.text).hasMatch();
        auto it = write.globalMatch(s.text);
        while (!writes && it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            QString name;
            for (int g = 1; g <= m.lastCapturedIndex() && name.isEmpty(); ++g)
                name = m.captured(g);
            // A table put in counts where the text begins with the verb (a statement), not in the
            // middle of a sentence ("Cannot delete from " + name).
            const bool begins = s.text.left(m.capturedStart()).trimmed().isEmpty();
            writes = (name == QString(kPart) && begins) || tables.contains(name, Qt::CaseInsensitive);
        }
        if (writes)
            found << QString::number(s.line) + QStringLiteral(": ") +
                         s.text.simplified().replace(kPart, QLatin1Char('_')).left(100);
    }
    return found;
}

// The code without comments and with every literal emptied, lines kept.
QString CodeOnly(const QString& code) {
    QString out;
    int line = 1;
    for (const Token& t : Tokens(code)) {
        while (line < t.line) {
            out += QLatin1Char('\n');
            ++line;
        }
        out += t.kind == Token::Literal ? QStringLiteral("\"\"") : t.text;
        out += QLatin1Char(' ');
    }
    return out;
}

QStringList Matching(const QString& code, const QRegularExpression& re) {
    QStringList found;
    const QStringList lines = CodeOnly(code).split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        auto it = re.globalMatch(lines[n]);
        while (it.hasNext()) {
            it.next();
            found << QString::number(n + 1) + QStringLiteral(": ") + lines[n].simplified();
        }
    }
    return found;
}

// The places that run SQL or build a table module's SQL text.
QStringList SqlRuns(const QString& code) {
    static const QRegularExpression run(QStringLiteral(
        "\\b(SQLConn \\( \\) \\. (Run|Execute|RunCached)|conn\\w* (\\.|->) (Run|Execute|RunCached)|[cC] "
        "(\\.|->) "
        "(Run|Execute|RunCached)|SQLQuery|SQLQueryKept|UpdateText|KeptUpdateText|DeleteText|InsertText|"
        "KeptInsertText|QSqlQuery|QSqlDatabase) (\\(|\\w)"));
    return Matching(code, run);
}

// Updates and deletes a table module builds by key alone (the row-image layer and the text
// helpers themselves are the way to build them).
QStringList KeyOnlyWrites(const QString& code) {
    QStringList found =
        Matching(code, QRegularExpression(QStringLiteral("\\b(UpdateText|KeptUpdateText|DeleteText) \\(")));
    static const QRegularExpression keyWrite(QStringLiteral("^\\s*(UPDATE|DELETE\\s+FROM)\\s"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const SqlText& s : SqlTexts(Tokens(code)))
        if (keyWrite.match(s.text).hasMatch())
            found << QString::number(s.line) + QStringLiteral(": ") + s.text.simplified().left(100);
    return found;
}

// Writes over an image the function read itself, without consulting any value read: the
// function's write looks conditional, yet its compare is with a read made a moment before,
// not with what a user was shown.
QStringList WritesOverOwnRead(const QString& code) {
    const QString text = CodeOnly(code);
    // The function bodies: blocks at the top level, namespaces seen through.
    std::vector<std::pair<qsizetype, qsizetype>> bodies;
    {
        std::vector<bool> isNamespace;
        qsizetype start = -1;
        int depth = 0;
        static const QRegularExpression ns(QStringLiteral("\\bnamespace (\\w+ )?$"));
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('{')) {
                const qsizetype from = std::max<qsizetype>(0, i - 80);
                const bool opensNamespace = depth == 0 && ns.match(text.mid(from, i - from)).hasMatch();
                isNamespace.push_back(opensNamespace);
                if (!opensNamespace && ++depth == 1) start = i;
            } else if (text[i] == QLatin1Char('}') && !isNamespace.empty()) {
                const bool closesNamespace = isNamespace.back();
                isNamespace.pop_back();
                if (!closesNamespace && --depth == 0) bodies.emplace_back(start, i);
            }
        }
    }
    static const QRegularExpression read(QStringLiteral(
        "\\b(\\w+)\\s*=\\s*(\\w+\\s*::\\s*)?(ReadRowImage|\\w*Read\\w*Image\\w*|\\w*ReadForWrite)\\s*\\("));
    QStringList found;
    for (const auto& [from, to] : bodies) {
        const QString body = text.mid(from, to - from);
        auto it = read.globalMatch(body);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString v = QRegularExpression::escape(m.captured(1));
            const QString after = body.mid(m.capturedEnd());
            // A write handed the image as any of its arguments (its call's span, parentheses
            // matched, is where the image may stand without being consulted).
            static const QRegularExpression writeCall(
                QStringLiteral("\\b(WriteChangedColumns|DeleteReadRow|\\w*Update\\w*|\\w*Write\\w*)\\s*\\("));
            const QRegularExpression asArgument(QStringLiteral("[(,]\\s*") + v + QStringLiteral("\\s*[,)]"));
            QRegularExpressionMatch w;
            qsizetype callFrom = -1, callTo = -1;
            for (auto calls = writeCall.globalMatch(after); calls.hasNext() && callFrom < 0;) {
                const QRegularExpressionMatch call = calls.next();
                qsizetype end = call.capturedEnd() - 1;
                for (int depth = 0; end < after.size(); ++end) {
                    if (after[end] == QLatin1Char('(')) ++depth;
                    if (after[end] == QLatin1Char(')') && --depth == 0) break;
                }
                const qsizetype open = call.capturedEnd() - 1;
                const QRegularExpressionMatch arg = asArgument.match(after.mid(open, end - open + 1));
                if (!arg.hasMatch()) continue;
                w = call;
                callFrom = open;
                callTo = end;
            }
            if (callFrom < 0) continue;
            // Consulted: a value read, or the image handed to anything but the write.
            const QRegularExpression consulted(
                QStringLiteral("\\b") + v +
                QStringLiteral("\\s*\\.\\s*(Value|values|row|lines|Has)\\b|[(,]\\s*") + v +
                QStringLiteral("\\s*[,)]"));
            bool used = false;
            auto u = consulted.globalMatch(after);
            while (u.hasNext() && !used) {
                const QRegularExpressionMatch c = u.next();
                const bool valueRead =
                    c.captured(0).front() != QLatin1Char('(') && c.captured(0).front() != QLatin1Char(',');
                used = valueRead || c.capturedStart() < callFrom || c.capturedStart() > callTo;
            }
            if (used) continue;
            const qsizetype line = text.left(from + m.capturedStart()).count(QLatin1Char('\n')) + 1;
            found << QString::number(line) + QStringLiteral(": ") + m.captured(0).simplified() +
                         QStringLiteral(" ... ") + w.captured(0).simplified();
        }
    }
    return found;
}

// Each source file of src/ and apps/ (path relative to the root) with its text.
std::map<QString, QString> Sources() {
    std::map<QString, QString> files;
    for (const char* top : {"/src", "/apps"}) {
        QDirIterator it(kRoot + QLatin1String(top), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly)) continue;
            files[QDir(kRoot).relativeFilePath(f.fileName())] = QString::fromUtf8(f.readAll());
        }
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
bool InRowLayer(const QString& path) {
    return path.startsWith(QLatin1String("src/data/core/row_image.")) ||
           path.startsWith(QLatin1String("src/data/core/table_module."));
}

// Places over the number allowed for their file (0 when not listed).
void ExpectWithinAllowed(const std::map<QString, QStringList>& places, const std::map<QString, int>& allowed,
                         const char* rule) {
    for (const auto& [path, found] : places) {
        const auto it = allowed.find(path);
        const int allowedCount = it == allowed.end() ? 0 : it->second;
        EXPECT_LE(found.size(), allowedCount) << path.toStdString() << ": " << rule << "\n  "
                                              << found.join(QStringLiteral("\n  ")).toStdString();
    }
}

} // namespace

TEST(WriteGuard, NoCodeOutsideTheTableModulesWritesTheSuitesTablesBySql) {
    const QStringList tables = SuiteTables();
    ASSERT_TRUE(tables.contains(QStringLiteral("Accounts")) && tables.contains(QStringLiteral("PayeeIdx")));
    std::map<QString, QStringList> writes, runs;
    const std::map<QString, QString> sources = Sources();
    ASSERT_TRUE(sources.count(QStringLiteral("apps/maravelsql/main.cpp"))) << "apps/ is scanned";
    for (const auto& [path, text] : sources) {
        if (InTableModules(path) || InDatabaseLayer(path)) continue;
        if (QStringList w = SqlWrites(text, tables); !w.isEmpty()) writes[path] = w;
        if (QStringList r = SqlRuns(text); !r.isEmpty()) runs[path] = r;
    }
    ExpectWithinAllowed(writes, kWritesOutsideTableModules,
                        "writes a suite table by SQL: go through its table module");
    ExpectWithinAllowed(runs, kSqlOutsideTableModules, "runs SQL of its own: go through a table module");
}

TEST(WriteGuard, TableModulesAddNoUpdateOrDeleteByKeyAlone) {
    std::map<QString, QStringList> writes;
    for (const auto& [path, text] : Sources()) {
        if (!InTableModules(path) || InRowLayer(path)) continue;
        if (QStringList w = KeyOnlyWrites(text); !w.isEmpty()) writes[path] = w;
    }
    ExpectWithinAllowed(writes, kWritesByKeyAlone,
                        "updates or deletes by key alone: use WriteChangedColumns or DeleteReadRow");
}

TEST(WriteGuard, TableModulesWriteOverTheImageTheirCallerShowedNotOverAReadOfTheirOwn) {
    std::map<QString, QStringList> writes;
    for (const auto& [path, text] : Sources()) {
        if (!InTableModules(path) || InRowLayer(path)) continue;
        if (QStringList w = WritesOverOwnRead(text); !w.isEmpty()) writes[path] = w;
    }
    ExpectWithinAllowed(
        writes, kWritesOverOwnRead,
        "writes over a row it read itself, consulting nothing it read: take the caller's image");
}

// The next write made the old way is caught, however its text is made.
TEST(WriteGuard, CatchesEveryFormOfAWrite) {
    const QStringList tables = SuiteTables();
    const struct {
        const char* form;
        const char* code;
        bool write, run;
    } cases[] = {
        {"one literal",
         R"c(SQLConn().Run("UPDATE Accounts SET Account_Name = ? WHERE Account_No = ?", {name, no});)c", true,
         true},
        {"lower case", R"c(conn.Execute(QStringLiteral("delete from PayeeIdx WHERE Entity_No = 1"));)c", true,
         true},
        {"lower-case update of a table put in", R"c(q = QString("update ") + table + " set x = 1";)c", true,
         false},
        {"table put in", R"c(const QString sql = QStringLiteral("UPDATE ") + table + " SET x = 1";)c", true,
         false},
        {"table from a call",
         R"c(sql = QStringLiteral("INSERT INTO ") + SQLTableName(db, kTable) + " VALUES (1)";)c", true,
         false},
        {"table by .arg", R"c(c.Execute(QString("DELETE FROM %1 WHERE Entity_No = 1").arg(kTable));)c", true,
         true},
        {"words in two literals",
         "sql = QStringLiteral(\"UPDATE \") +\n      QStringLiteral(\"Accounts SET x = 1\");", true, false},
        {"literals side by side on two lines",
         "QString s = \"INSERT \"\n    \"INTO Balances (Yr) VALUES (1)\";", true, false},
        {"raw literal on several lines",
         "const char* s = R\"sql(\n  insert\n  into Memos (Memo)\n  values ('x'))sql\";", true, false},
        {"MariaDB upsert", R"c(s = "INSERT INTO Scratch (a) VALUES (1) ON DUPLICATE KEY UPDATE a = 2";)c",
         true, false},
        {"SQLite upsert",
         R"c(s = "INSERT INTO Scratch (a) VALUES (1) ON CONFLICT (a) DO UPDATE SET a = 2";)c", true, false},
        {"replace", R"c(s = QLatin1String("REPLACE INTO Entity (Entity_No) VALUES (1)");)c", true, false},
        {"insert or replace", R"c(s = "insert or replace into Payee (Pay_No) values (1)";)c", true, false},
        {"a module's text helper", R"c(SQLQuery(UpdateText(kTable, items, where), rs);)c", false, true},
        {"a query of Qt's own", R"c(QSqlQuery q(db); q.exec(text);)c", false, true},
        {"a write named in a comment",
         R"c(ok = ACTSQLUpdateText(a, 15, code, d); // "UPDATE Accounts" here)c", false, false},
        {"a write in a block comment", "/* \"DELETE FROM Accounts\" */ int x = 1;", false, false},
        {"a message", R"c(AlertInfo(QStringLiteral("Update the accounts first."));)c", false, false},
        {"a message naming no table", R"c(AlertInfo(QStringLiteral("Cannot delete from ") + name);)c", false,
         false},
        {"a table of another program", R"c(s = "UPDATE Scratch SET a = 1";)c", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(!SqlWrites(code, tables).isEmpty(), c.write)
            << SqlWrites(code, tables).join("|").toStdString();
        EXPECT_EQ(!SqlRuns(code).isEmpty(), c.run);
    }
}

// A table module's function that reads the row and writes over that read at once is caught;
// one that decides on what it read, or writes over its caller's image, is not.
TEST(WriteGuard, CatchesAWriteOverAReadOfItsOwn) {
    const struct {
        const char* form;
        const char* code;
        bool caught;
    } cases[] = {
        {"read, then written over at once",
         "bool Set(long e, const QString& c, const QVariant& v) {\n"
         "    const RowImage read = ReadRowImage(kTable, Key(e), {c}, ReadLock::Update);\n"
         "    if (!read.found) return false;\n"
         "    return WriteChangedColumns(read, {{c, v}}).Stored();\n}",
         true},
        {"a module's read, then its update",
         "namespace mv {\nbool W(qint32 n) {\n    QString a, b;\n"
         "    const PayeeImage image = PAYSQLReadForWrite(n, a, b);\n"
         "    return PAYSQLUpdate(image, x, y).Stored();\n}\n}",
         true},
        {"a read handed to the write after other arguments",
         "bool Set(long e, long y) {\n    const BalancesImage image = BALSQLReadImage(e, y);\n"
         "    return BALSQLWrite(e, y, image, typed).Stored();\n}",
         true},
        {"a read assigned in a branch",
         "bool One(const RowImage* image) {\n    RowImage read;\n    if (image) read = *image;\n"
         "    else read = ReadRowImage(kTable, k, {c}, ReadLock::Update);\n"
         "    return WriteChangedColumns(read, {{c, t}}).Stored();\n}",
         true},
        {"a decision on the value read",
         "bool Clear(long e, long a) {\n    const RowImage read = ReadRowImage(kTable, Key(e), cols, "
         "ReadLock::Update);\n"
         "    ColumnValues wanted;\n    for (const QString& c : cols)\n"
         "        if (read.Value(c).toLongLong() == a) wanted << qMakePair(c, QVariant(0));\n"
         "    return WriteChangedColumns(read, wanted).Stored();\n}",
         false},
        {"the caller's image",
         "RowWrite Write(const RowImage& read, const ColumnValues& v) {\n    return "
         "WriteChangedColumns(read, v);\n}",
         false},
        {"a read for the caller",
         "RowImage Read(long e) {\n    return ReadRowImage(kTable, Key(e), cols, ReadLock::Update);\n}",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const QStringList found = WritesOverOwnRead(QString::fromUtf8(c.code));
        EXPECT_EQ(!found.isEmpty(), c.caught) << found.join("|").toStdString();
    }
}
