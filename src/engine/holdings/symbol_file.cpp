/*
 * Keeps two separate stores: a text file of symbols on disk and a list of securities in memory.
 * AddSymbol reads the file, looks for the symbol and calls AppendSymbolFile only when it is new;
 * that call reads the file again under a lock, since the first look was taken without one. In the
 * symbol list, index 0 is unused and count is the next free index, and the list functions depend
 * on this. The securities list is shared by AddSecurity, FindSecurity and ClearSecurities and
 * lasts until it is cleared or the program ends.
 */
#include "engine/holdings/symbol_file.h"

#include "platform/files/own_file.h"
#include "platform/files/process_lock.h"
#include "platform/files/shared_file.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/folders.h"

#include <QDir>
#include <QFile>

namespace mv {

namespace {
std::vector<SecurityInfo>& Securities() {
    static std::vector<SecurityInfo> list;
    return list;
}
} // namespace

QString SymbolFilePath() {
    const QDir dir(ProgramDir());
    const QString name = QStringLiteral("SYM2.PRN");
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return dir.filePath(name);
}

QString FirstCSVField(const QString& line) {
    // A comma inside quotes ends the field too: "A,B" gives A. Trailing blanks go before the
    // quotes do, so blanks inside the quotes stay.
    qsizetype end = line.size();
    const qsizetype comma = line.indexOf(QChar(','));
    const qsizetype nul = line.indexOf(QChar(0));
    if (comma >= 0) end = comma;
    if (nul >= 0 && nul < end) end = nul;
    QString field = line.left(end);
    while (field.endsWith(QChar(' ')))
        field.chop(1);
    while (field.startsWith(QChar('"')))
        field.remove(0, 1);
    while (field.endsWith(QChar('"')))
        field.chop(1);
    return field.toUpper();
}

void ReadSymbolFile(std::vector<QString>& list, int& count) {
    count = 1;
    list.assign(1, QString());
    // Never through a link another account put in the folder.
    const files::OwnFileRead read = files::ReadOwnFile(SymbolFilePath());
    if (!read.ok) return;
    const QByteArray bytes = read.content;
    if (bytes.isEmpty()) return;
    QList<QByteArray> lines = bytes.split('\n');
    // A closing newline makes split give an empty last piece, which would otherwise be added as a
    // symbol.
    if (bytes.endsWith('\n')) lines.removeLast();
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        AddSymbolToList(list, count, FirstCSVField(vb::FromCp1252(line)));
    }
}

bool SymbolInList(const std::vector<QString>& list, int count, const QString& symbol) {
    // Slots from count up are spare and empty, so the search stops at count even where the list is
    // longer.
    for (int i = 1; i < count && i < int(list.size()); ++i)
        if (list[size_t(i)].compare(symbol, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void AddSymbolToList(std::vector<QString>& list, int& count, const QString& symbol) {
    // Grows with 100 spare slots: a list of size 1 with count 1 becomes 101 long, enough until
    // count reaches 101.
    if (int(list.size()) <= count) list.resize(size_t(count) + 100);
    list[size_t(count)] = symbol;
    ++count;
}

namespace {

// The symbol file is rewritten whole by whoever adds a symbol; another user's program may do
// the same at that moment, so the read-and-rewrite runs under a lock beside it (one that dies
// with its copy). A lock held elsewhere is waited for a few seconds, then reported as a locked
// file.
class SymbolFileLock {
public:
    explicit SymbolFileLock(const QString& path) : lock_(path + QStringLiteral(".lck")) {
        // The waits lengthen, Pause(1), Pause(2) and Pause(3), each after a failed try.
        for (int wait = 1; wait <= 3 && !lock_.TryLock(0); ++wait)
            vb::Pause(wait);
        locked_ = lock_.TryLock(0);
    }
    bool Locked() const { return locked_; }

private:
    files::ProcessLock lock_;
    bool locked_ = false;
};

} // namespace

bool AppendSymbolFile(const QString& symbol) {
    const QString path = SymbolFilePath();
    QString failure;
    const TrapOutcome outcome = RunTrapped(
        [&]() -> int {
            // Taken before the read and held past the write: a symbol another program wrote
            // between the two would be lost in the rewrite.
            SymbolFileLock lock(path);
            if (!lock.Locked()) return vb::errPermissionDenied;
            const files::OwnFileRead old = files::ReadOwnFile(path);
            if (!old.ok) {
                failure = old.error;
                return old.refused ? vb::errPermissionDenied : vb::errPathFileAccess;
            }
            QByteArray bytes = old.content;
            // Without this, a last line lacking its newline would run into the new one: IBM and
            // MSFT would become IBMMSFT.
            if (!bytes.isEmpty() && !bytes.endsWith('\n')) bytes += "\r\n";
            // Another user may have added the same symbol since it was looked for.
            for (QByteArray line : bytes.split('\n')) {
                if (line.endsWith('\r')) line.chop(1);
                if (!line.isEmpty() && FirstCSVField(vb::FromCp1252(line)).compare(symbol, Qt::CaseInsensitive) == 0)
                    return 0;
            }
            bytes += vb::ToCp1252(symbol) + "\r\n";
            return files::WriteWholeFile(path, bytes) ? 0 : int(vb::errPathFileAccess);
        },
        [&](int number) {
            return ErrorNumberText(number) + QStringLiteral("\r\nAppending to file: ") + path +
                   (failure.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + failure);
        },
        AlertAbortRetryIgnore2);
    return outcome == TrapOutcome::Done;
}

void AddSymbol(const QString& symbol) {
    const QString field = FirstCSVField(symbol.trimmed());
    if (field.trimmed().isEmpty()) return;
    std::vector<QString> list;
    int count = 1;
    ReadSymbolFile(list, count);
    if (SymbolInList(list, count, field)) return;
    AddSymbolToList(list, count, field);
    AppendSymbolFile(field);
}

void AddSecurity(const QString& symbol, const QString& cusip, const QString& name, const QString& secType) {
    if (symbol.trimmed().isEmpty() && cusip.trimmed().isEmpty()) return;
    for (auto& s : Securities()) {
        // The CUSIP decides when one is given; the symbol is compared only without it. The same
        // symbol with a new CUSIP therefore becomes a second entry. A match replaces all four
        // fields, even with empty ones.
        if ((!cusip.isEmpty() && s.cusip == cusip) ||
            (cusip.isEmpty() && !symbol.isEmpty() && s.symbol == symbol)) {
            s = {symbol, cusip, name, secType};
            return;
        }
    }
    Securities().push_back({symbol, cusip, name, secType});
}

// The pointer leads into the vector, so it can be relied on only until the next AddSecurity or
// ClearSecurities. Of several matches, the first in the list is returned.
const SecurityInfo* FindSecurity(const QString& symbolOrCusip) {
    if (symbolOrCusip.trimmed().isEmpty()) return nullptr;
    for (const auto& s : Securities())
        if (s.symbol.compare(symbolOrCusip, Qt::CaseInsensitive) == 0 ||
            s.cusip.compare(symbolOrCusip, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

void ClearSecurities() {
    Securities().clear();
}

} // namespace mv
