#include "data/accounts/ordered_index.h"

#include "data/core/row_image.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "data/core/table_module.h"
#include "platform/db/recordset.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"

#include <memory>
#include <vector>

namespace mv {

namespace {
const QString kIndexNo = QStringLiteral("Index_No");

enum class Op { Insert, Remove, Move };

// How a step of an attempt lets the attempt go on.
enum class StepEnd {
    Next,      // the next step
    CommitNow, // nothing (more) to do: commit and end
    Refused,   // roll back and end
};

QString Num(long long value) {
    return vb::Str(value);
}

QString OpWord(Op op) { // " Retry Add ", "Abort Retry Add ", "Retry? Add - Yes "
    switch (op) {
    case Op::Insert:
        return QStringLiteral("Add");
    case Op::Remove:
        return QStringLiteral("Delete");
    case Op::Move:
        break;
    }
    return QStringLiteral("Move");
}

QString BusyQuestion(const OrderedIndexMember& m, Op op, qint32 key, const db::DbError& e) {
    QString trying;
    QString retry;
    switch (op) {
    case Op::Insert:
        trying = QStringLiteral("Add ");
        retry = QStringLiteral("Retry adding ");
        break;
    case Op::Remove:
        trying = QStringLiteral("delete ");
        retry = QStringLiteral("Retry deleting ");
        break;
    case Op::Move:
        trying = QStringLiteral("Move ");
        retry = QStringLiteral("Retry moving ");
        break;
    }
    return BusyQuestionText(trying + m.indexWord, key, e, retry + m.indexWord);
}

QString OpErrorText(const OrderedIndexMember& m, Op op, const db::DbError& e) {
    QString phrase;
    switch (op) {
    case Op::Insert:
        phrase = QStringLiteral("SQL Add Record Error");
        break;
    case Op::Remove:
        phrase = QStringLiteral("SQL Delete Record Error");
        break;
    case Op::Move:
        phrase = QStringLiteral("SQL Move Record Error");
        break;
    }
    return ErrorBoxText(phrase, e, m.errorTail);
}

void Trace(int lockType, const QString& text) {
    if (SQLLogOn()) SQLLog(lockType, text);
}

// One attempt's working state: its transaction and its pessimistic recordset.
class Attempt {
public:
    explicit Attempt(const OrderedIndexMember& member) : m_(member) {}

    db::Recordset& Rs() { return *rs_; }
    bool HasRs() const { return rs_ != nullptr; }
    const OrderedIndexMember& Member() const { return m_; }
    QString Table() const { return m_.table; }
    QString EntityWhere() const { return QStringLiteral("Entity_No = ") + QString::number(CurEntityNo); }

    void Begin() {
        CheckConnection();
        Trace(0, QStringLiteral(".BeginTrans ") + m_.table);
        SQLConn().BeginTrans();
        begun_ = true;
        // The server keeps other maintainers of this entity's index out until we end: they
        // wait on the count row (and come back busy), so the walk never meets rows that
        // another user is moving at the same moment.
        if (SQLConn().GetEngine() == db::Engine::MariaDB) {
            db::Recordset lock(SQLConn(), db::lockPessimistic);
            lock.Open(QStringLiteral("SELECT ") + kIndexNo + QStringLiteral(" FROM ") + m_.table +
                      QStringLiteral(" WHERE ") + EntityWhere() + QStringLiteral(" AND ") + kIndexNo +
                      QStringLiteral(" = 0 FOR UPDATE"));
        }
    }

    void OpenFirst(const QString& text) {
        rs_ = std::make_unique<db::Recordset>(SQLConn(), db::lockPessimistic);
        Open(text);
    }
    void Open(const QString& text) {
        Trace(db::lockPessimistic, QStringLiteral(".Open ") + text);
        rs_->Open(Locking(text));
    }
    void OpenAgain(const QString& text) {
        Trace(db::lockPessimistic, QStringLiteral(".Open ") + m_.table);
        rs_->Open(Locking(text));
    }
    // The rows an attempt walks or changes, read as stored now and taken (on a server a plain
    // read would give the unit's snapshot, which may predate another copy's renumbering).
    static QString Locking(QString text) {
        const QString clause = LockingClause(ReadLock::Update);
        if (clause.isEmpty()) return text;
        text = text.trimmed();
        if (text.endsWith(QLatin1Char(';'))) text.chop(1);
        return text + clause;
    }
    void Close(int traceLock = 0) {
        Trace(traceLock, QStringLiteral(".Close ") + m_.table);
        rs_->Close();
    }

    // Adds shift to Index_No of every row, in the order of the open query; moving on
    // stores each changed row.
    void Walk(qint16 shift) {
        Trace(db::lockPessimistic, QStringLiteral("Update ") + kIndexNo + QStringLiteral(" = ") + kIndexNo +
                                       QStringLiteral(" + ") + Num(shift));
        while (!rs_->Eof()) {
            rs_->SetValue(kIndexNo, rs_->Value(kIndexNo).toLongLong() + shift);
            rs_->MoveNext();
        }
    }

    // Adds the entry's row at the position on the open query.
    void AddRow(qint32 position, const OrderedIndexEntry& entry) {
        QString trace = QStringLiteral(".AddNew ") + m_.table + Num(CurEntityNo) + Num(position);
        for (const auto& [column, value] : entry.columns)
            trace += Num(value);
        rs_->AddNew();
        Trace(db::lockPessimistic, trace);
        rs_->SetValue(QStringLiteral("Entity_No"), qint64(CurEntityNo));
        rs_->SetValue(kIndexNo, qint64(position));
        for (const auto& [column, value] : entry.columns)
            rs_->SetValue(column, value);
        Trace(db::lockPessimistic, QStringLiteral(".Update ") + m_.table);
        rs_->Update();
        Close(db::lockPessimistic);
    }

    // Closes the query open now, moves the rows of walk by shift, and adds the entry's row at
    // the position through walk opened again.
    void MakeRoomAndAdd(const QString& walk, qint16 shift, qint32 position, const OrderedIndexEntry& entry) {
        Close();
        Open(walk);
        Walk(shift);
        Close();
        OpenAgain(walk);
        AddRow(position, entry);
    }

    // Adds shift to the count of row 0. An index without its count row gets one, so the
    // first insert into an empty index does not fail on every attempt.
    void ChangeCount(qint16 shift) {
        Open(QStringLiteral("SELECT *  FROM ") + m_.table + QStringLiteral(" WHERE ") + EntityWhere() +
             QStringLiteral(" AND ") + kIndexNo + QStringLiteral(" = 0"));
        if (rs_->Eof()) {
            if (shift > 0) {
                rs_->AddNew();
                rs_->SetValue(QStringLiteral("Entity_No"), qint64(CurEntityNo));
                rs_->SetValue(kIndexNo, 0);
                rs_->SetValue(m_.countColumn, qint64(shift));
                Trace(0, QStringLiteral(".Update ") + m_.table);
                rs_->Update();
            }
        } else {
            rs_->SetValue(m_.countColumn, rs_->Value(m_.countColumn).toLongLong() + shift);
            Trace(0, QStringLiteral(".Update ") + m_.table);
            rs_->Update();
        }
        Close();
    }

    void Commit() {
        Trace(0, QStringLiteral(".CommitTrans ") + m_.table);
        SQLConn().CommitTrans();
        begun_ = false;
    }

    void Rollback() {
        if (rs_) rs_->Close();
        if (!begun_) return;
        begun_ = false;
        Trace(0, QStringLiteral(".RollbackTrans ") + m_.table);
        try {
            SQLConn().RollbackTrans();
        } catch (const db::DbError&) {
            // The connection dropped the transaction already: nothing of it was committed.
        }
    }

    ~Attempt() {
        if (begun_) Rollback();
    }

private:
    const OrderedIndexMember& m_;
    std::unique_ptr<db::Recordset> rs_;
    bool begun_ = false;
};

using Step = std::function<StepEnd(Attempt&)>;

// Runs attempts of one operation until one commits or the user gives up. `steps` run after
// the attempt's start (begin, open of the lock query). `wrote` tells whether the steps of the
// committed attempt changed the table; `refused` is shown after a refusal's rollback.
IndexResult RunAttempts(const OrderedIndexMember& m, Op op, qint32 key, const QString& lockQuery,
                        const std::vector<Step>& steps, const bool& wrote) {
    int retries = 0;
    const QString keyTrace = m.table + Num(CurEntityNo) + Num(key);
    for (;;) {
        Attempt a(m);
        try {
            a.Begin();
            a.OpenFirst(SQLAddSemicolon(lockQuery));
            StepEnd end = StepEnd::Next;
            for (const Step& step : steps) {
                end = step(a);
                if (end != StepEnd::Next) break;
            }
            if (end == StepEnd::Refused) {
                a.Rollback();
                vb::MsgBox(m.movedText, vb::vbOKOnly);
                return IndexResult::Refused;
            }
            a.Commit();
            return wrote ? IndexResult::Changed : IndexResult::Unchanged;
        } catch (const db::DbError& e) {
            SQLLogError(a.HasRs() ? db::lockPessimistic : 0, e);
            a.Rollback();
            // The enclosing unit of work was lost with the session: its owner starts it again.
            if (SQLConn().EnclosingUnitLost()) return IndexResult::Failed;
            if (IsOrderedIndexBusy(e.Number())) {
                ++retries;
                if (retries <= 3) {
                    Trace(0, Num(retries) + QStringLiteral(" Retry ") + OpWord(op) + QLatin1Char(' ') +
                                 keyTrace);
                    vb::Pause(retries);
                    vb::DoEvents();
                    continue;
                }
                Trace(0, QStringLiteral("Abort Retry ") + OpWord(op) + QLatin1Char(' ') + keyTrace);
                const int answer = vb::MsgBox(BusyQuestion(m, op, key, e), vb::vbYesNo);
                if (answer == vb::vbYes) {
                    Trace(0, QStringLiteral("Retry? ") + OpWord(op) + QStringLiteral(" - Yes ") + keyTrace);
                    retries = 0;
                    continue;
                }
                Trace(0, QStringLiteral("Retry? ") + OpWord(op) + QStringLiteral(" - No ") + keyTrace);
                return IndexResult::Failed;
            }
            // Not busy: the attempt is already rolled back, whatever the answer. Retry makes
            // a new attempt of the whole change; Abort and Ignore end with nothing written.
            const int answer = vb::MsgBox(OpErrorText(m, op, e), vb::vbAbortRetryIgnore);
            if (answer == vb::vbRetry) continue;
            return IndexResult::Failed;
        }
    }
}

QString IndexFrom(const OrderedIndexMember& m, const QString& range, const QString& order) {
    return QStringLiteral("SELECT *  FROM ") + m.table + QStringLiteral(" WHERE Entity_No = ") +
           QString::number(CurEntityNo) + range + QStringLiteral(" ORDER BY Index_No ") + order +
           QLatin1Char(' ');
}

} // namespace

bool IsOrderedIndexBusy(int number) {
    // No current row, a row gone from under a keyed change, and the provider's busy numbers.
    return number == 3021 || number == -2147217885 || number == -2147467259 || number == -2147217887 ||
           number == db::errRowNotFound;
}

IndexResult OrderedIndexInsertAt(const OrderedIndexMember& m, qint32 position, const OrderedIndexEntry& entry,
                                 qint16 shift) {
    bool wrote = false;
    const QString walk =
        IndexFrom(m, QStringLiteral(" AND Index_No >= ") + QString::number(position), QStringLiteral("DESC"));
    const std::vector<Step> steps = {
        [&](Attempt&) {
            wrote = false;
            return m.find(entry.key) > 0 ? StepEnd::CommitNow : StepEnd::Next;
        },
        [&](Attempt& a) {
            a.MakeRoomAndAdd(walk, shift, position, entry);
            a.ChangeCount(shift);
            wrote = true;
            return StepEnd::Next;
        },
    };
    return RunAttempts(m, Op::Insert, entry.key, m.insertLockQuery(entry.key), steps, wrote);
}

IndexResult OrderedIndexRemove(const OrderedIndexMember& m, qint32 key, qint16 shift) {
    bool wrote = false;
    qint32 position = 0;
    const std::vector<Step> steps = {
        [&](Attempt& a) {
            wrote = false;
            // The entry's row may have gone since the caller looked: nothing to remove.
            if (a.Rs().Eof()) return StepEnd::CommitNow;
            // Writing the row back holds it until the transaction ends.
            a.Rs().SetValue(m.holdColumn, a.Rs().Value(m.holdColumn));
            a.Rs().Update();
            return StepEnd::Next;
        },
        [&](Attempt&) {
            position = m.find(key);
            return position <= 0 ? StepEnd::CommitNow : StepEnd::Next;
        },
        [&](Attempt& a) {
            Trace(db::lockPessimistic, QStringLiteral(".Delete ") + m.table);
            a.Rs().Delete();
            Trace(db::lockPessimistic, QStringLiteral(".Update ") + m.table);
            a.Close(db::lockPessimistic);
            a.Open(IndexFrom(m, QStringLiteral(" AND Index_No >= ") + QString::number(position),
                             QStringLiteral("ASC")));
            a.Walk(shift);
            a.Close();
            a.ChangeCount(shift);
            wrote = true;
            return StepEnd::Next;
        },
    };
    return RunAttempts(m, Op::Remove, key, m.lockQuery(key), steps, wrote);
}

IndexResult OrderedIndexMove(const OrderedIndexMember& m, qint32 newPosition, const OrderedIndexEntry& entry,
                             qint32 oldPosition, bool& moved) {
    // Fixed once per call, so a new attempt keeps the direction.
    const qint16 shift = newPosition > oldPosition ? -1 : 1;
    bool wrote = false;
    const QString lockQuery = m.lockQuery(entry.key);
    const QString walk =
        newPosition > oldPosition
            ? IndexFrom(m,
                        QStringLiteral(" AND Index_No >= ") + QString::number(oldPosition) +
                            QStringLiteral(" AND Index_No <= ") + QString::number(newPosition),
                        QStringLiteral("ASC"))
            : IndexFrom(m,
                        QStringLiteral(" AND Index_No >= ") + QString::number(newPosition) +
                            QStringLiteral(" AND Index_No <= ") + QString::number(oldPosition),
                        QStringLiteral("DESC"));
    const std::vector<Step> steps = {
        [&](Attempt&) {
            wrote = false;
            if (m.find(entry.key) != oldPosition) {
                Trace(0, m.movedTrace + m.table + Num(entry.key));
                moved = true;
                return StepEnd::Refused;
            }
            moved = false;
            return StepEnd::Next;
        },
        [&](Attempt& a) {
            Trace(db::lockPessimistic, QStringLiteral(".Delete ") + SQLAddSemicolon(lockQuery));
            a.Rs().Delete();
            if (m.updateAfterMoveDelete) Trace(db::lockPessimistic, QStringLiteral(".Update ") + m.table);
            a.MakeRoomAndAdd(walk, shift, newPosition, entry);
            wrote = true;
            return StepEnd::Next;
        },
    };
    return RunAttempts(m, Op::Move, entry.key, lockQuery, steps, wrote);
}

namespace {
// What a call with nothing to do does before it answers.
IndexResult WaitUnchanged() {
    vb::DoEvents();
    vb::Pause(1);
    return IndexResult::Unchanged;
}
} // namespace

IndexResult OrderedIndexAdd(const OrderedIndexMember& member, qint32 position,
                            const OrderedIndexEntry& entry) {
    if (position <= 0) return WaitUnchanged();
    return OrderedIndexInsertAt(member, position, entry, 1);
}

IndexResult OrderedIndexDelete(const OrderedIndexMember& member, qint32 key) {
    if (member.find(key) <= 0) return WaitUnchanged();
    return OrderedIndexRemove(member, key, -1);
}

bool WaitToReload(int& retries) {
    if (retries >= 3) return false;
    ++retries;
    vb::Pause(retries);
    vb::DoEvents();
    return true;
}

OrderedIndexEntry KeyOnlyEntry(const QString& keyColumn, qint32 key) {
    OrderedIndexEntry e;
    e.key = key;
    e.columns = {{keyColumn, key}};
    return e;
}

} // namespace mv
