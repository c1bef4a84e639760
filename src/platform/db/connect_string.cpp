#include "platform/db/connect_string.h"

#include <QRegularExpression>

namespace db {

namespace {

// Reads the value that starts at `j` (blanks after "=" already skipped): a value in {braces},
// "double" or 'single' quotes runs to its closing character (a doubled closing character
// stands for itself) and may hold ";"; a plain value runs to the next ";" and is trimmed.
// `next` receives where the following pair starts (past the ";" that ends this one).
QString ScanValue(const QString& s, qsizetype j, qsizetype& next) {
    const qsizetype n = s.size();
    QString value;
    const QChar open = j < n ? s.at(j) : QChar();
    const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
    if (open == QLatin1Char('{') || open == QLatin1Char('"') || open == QLatin1Char('\'')) {
        qsizetype k = j + 1;
        while (k < n) {
            if (s.at(k) == close) {
                if (k + 1 < n && s.at(k + 1) == close) {
                    value += close;
                    k += 2;
                    continue;
                }
                break;
            }
            value += s.at(k++);
        }
        const qsizetype semi = s.indexOf(QLatin1Char(';'), k);
        next = semi < 0 ? n : semi + 1;
    } else {
        const qsizetype semi = s.indexOf(QLatin1Char(';'), j);
        value = s.mid(j, (semi < 0 ? n : semi) - j).trimmed();
        next = semi < 0 ? n : semi + 1;
    }
    return value;
}

// One pair of a connect string and where its value stands in the text: from the value's
// first character (blanks and tabs after "=" skipped) to just before the ";" that ends the
// pair (or the end of the text).
struct PairSpan {
    QString key;
    QString value;
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
};

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Splits "k=v;k={v;v};k='v'" into pairs; a value's quotes or braces are removed.
QList<PairSpan> ScanPairs(const QString& s) {
    QList<PairSpan> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        qsizetype eq = s.indexOf(QLatin1Char('='), i);
        qsizetype semi = s.indexOf(QLatin1Char(';'), i);
        if (eq < 0 || (semi >= 0 && semi < eq)) { // a part without "=": skipped
            if (semi < 0) break;
            i = semi + 1;
            continue;
        }
        PairSpan pair;
        pair.key = s.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        while (j < n && IsBlank(s.at(j)))
            ++j;
        pair.valueStart = j;
        pair.value = ScanValue(s, j, i);
        pair.valueEnd = i > j && s.at(i - 1) == QLatin1Char(';') ? i - 1 : i;
        if (!pair.key.isEmpty()) out.append(pair);
    }
    return out;
}

QList<QPair<QString, QString>> SplitPairs(const QString& s) {
    QList<QPair<QString, QString>> out;
    for (const PairSpan& p : ScanPairs(s))
        out.append({p.key, p.value});
    return out;
}

QString NormKey(const QString& key) {
    return key.simplified().toUpper();
}

bool IsPasswordKey(const QString& norm) {
    return norm == QLatin1String("PWD") || norm == QLatin1String("PASSWORD") ||
           norm == QLatin1String("JET OLEDB:DATABASE PASSWORD");
}

} // namespace

Engine ConnectInfo::GuessEngine() const {
    if (!server.isEmpty()) return Engine::MariaDB;
    return Engine::SQLite;
}

ConnectInfo ParseConnectString(const QString& connectString) {
    ConnectInfo info;
    info.pairs = SplitPairs(connectString);
    for (const auto& [key, value] : info.pairs) {
        const QString k = NormKey(key);
        if (k == QLatin1String("DATA SOURCE") || k == QLatin1String("DBQ"))
            info.dataSource = value;
        else if (k == QLatin1String("SERVER") || k == QLatin1String("HOST"))
            info.server = value;
        else if (k == QLatin1String("PORT")) {
            bool ok = false;
            const int p = value.toInt(&ok);
            info.port = ok && p > 0 && p < 65536 ? p : 0;
            info.portInvalid = !(ok && p > 0 && p < 65536);
        } else if (k == QLatin1String("DATABASE") || k == QLatin1String("INITIAL CATALOG"))
            info.database = value;
        else if (k == QLatin1String("UID") || k == QLatin1String("USER") || k == QLatin1String("USER ID") ||
                 k == QLatin1String("USER NAME"))
            info.user = value;
        else if (IsPasswordKey(k))
            info.password = value;
        else if (k == QLatin1String("PROVIDER"))
            info.provider = value;
        else if (k == QLatin1String("DRIVER"))
            info.driver = value;
    }
    return info;
}

QString MaskPasswords(const QString& text) {
    // The text is read pair by pair exactly as the connect-string parser reads it, so what is
    // hidden is what the parser would take as a password, and a "PWD=" inside another pair's
    // braced or quoted value is part of that value. The text may be a message or a trace line
    // holding a connect string: a key counts by its last words ("OpenConnection: PWD").
    static const QRegularExpression passwordKey(QStringLiteral(R"((?:^|[^A-Za-z0-9_])(?:PWD|PASSWORD)$)"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    for (const PairSpan& p : ScanPairs(text)) {
        if (!passwordKey.match(p.key.simplified()).hasMatch()) continue;
        out += text.mid(from, p.valueStart - from) + QStringLiteral("****");
        from = p.valueEnd;
    }
    out += text.mid(from);
    return out;
}

QString QuoteConnectValue(const QString& value) {
    // Braces are needed when the parser would otherwise cut or change the value: a ";", a
    // leading quote or brace, blanks at either end, or a NUL / line break.
    bool needs = value.isEmpty() ? false : (value.front().isSpace() || value.back().isSpace());
    for (const QChar c : value) {
        if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char('"') ||
            c == QLatin1Char('\'') || c == QLatin1Char('=') || c.unicode() < 0x20) {
            needs = true;
            break;
        }
    }
    if (!needs) return value;
    QString t = value;
    t.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + t + QLatin1Char('}');
}

QString QuoteLiteral(const QString& text) {
    QString t = text;
    t.remove(QChar(0)); // a NUL would end the statement early on SQLite
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString QuoteIdentifier(const QString& name, Engine engine) {
    if (name.isEmpty() || name.contains(QChar(0)) || name.contains(QLatin1Char('\n')) ||
        name.contains(QLatin1Char('\r')))
        throw DbError(errCommandFailed, QStringLiteral("Invalid name: ") + name, ErrorKind::Other);
    const QChar q = engine == Engine::MariaDB ? QLatin1Char('`') : QLatin1Char('"');
    QString t = name;
    t.replace(q, QString(q) + q);
    return q + t + q;
}

bool IsPlainName(const QString& name) {
    if (name.isEmpty() || name.size() > 64) return false;
    for (const QChar c : name) {
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('-') ||
            c == QLatin1Char('.') || c == QLatin1Char(' '))
            continue;
        return false;
    }
    return true;
}

} // namespace db
