#include "data/accounts/group_cache.h"

#include "data/core/file_error_report.h"
#include "data/core/sql_connection.h"
#include "platform/db/db_error.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"

#include <stdexcept>
#include <vector>

namespace mv {

namespace {

struct GroupCache {
    long entity = 0; // 0: not loaded
    QString database; // the database it was read from: another one opened is another chart
    std::vector<GroupRec> rows;
};

QString OpenDatabase() {
    return SQLConnected() ? SQLConn().DefaultDatabase() : QString();
}

GroupCache& Cache() {
    static GroupCache cache;
    return cache;
}

} // namespace

void GRPCacheLoad() {
    GroupCache& c = Cache();
    c.entity = 0;
    c.rows.clear();
    std::vector<GroupRec> rows;
    ForEachGroupRow([&rows](GroupRec& rec) {
        if (rec.Group_No < 0) return;
        rec.Group_Name = rec.Group_Name.trimmed();
        if (size_t(rec.Group_No) >= rows.size()) rows.resize(size_t(rec.Group_No) + 1);
        rows[size_t(rec.Group_No)] = rec;
    });
    c.rows = std::move(rows);
    c.entity = CurEntityNo;
    c.database = OpenDatabase();
}

void GRPCacheReset() {
    Cache().entity = 0;
}

bool GRPCacheLoaded() {
    return Cache().entity != 0 && Cache().entity == CurEntityNo && Cache().database == OpenDatabase();
}

void GRPCacheRead(qint32 groupNo, qint32& accountCode, QString& groupName, qint16& groupType, qint16& formatType,
                  qint16& taxCode) {
    if (groupNo < 0) throw std::out_of_range("GRPCacheRead: negative group number");
    if (!GRPCacheLoaded()) GRPCacheLoad();
    GroupRec rec;
    const std::vector<GroupRec>& rows = Cache().rows;
    if (size_t(groupNo) < rows.size()) {
        rec = rows[size_t(groupNo)];
    } else {
        GRPSQLRead(groupNo, rec);
        rec.Group_Name = rec.Group_Name.trimmed();
    }
    accountCode = rec.Account_Code;
    groupName = rec.Group_Name;
    groupType = rec.Group_Type;
    formatType = rec.Format_Type;
    taxCode = rec.Tax_Code;
}

void RetryGroupRead(const std::function<void()>& read) {
    int quietRetries = 0;
    for (;;) {
        try {
            read();
            return;
        } catch (const db::DbError& e) {
            if (e.Number() == vb::errBadFileNameOrNumber && quietRetries < kGroupReadRetries) {
                ++quietRetries;
                continue;
            }
            quietRetries = 0;
            QString answer;
            FileErrorReport(e.Number(), 0, 0, 0, answer, e.Description());
        }
    }
}

void GRPFileRead(qint32 groupNo, qint32& accountCode, QString& groupName, qint16& formatType) {
    RetryGroupRead([&] {
        qint16 type = 0, tax = 0;
        GRPCacheRead(groupNo, accountCode, groupName, type, formatType, tax);
    });
}

} // namespace mv
