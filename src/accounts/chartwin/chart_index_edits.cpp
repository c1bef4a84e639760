#include "accounts/chartwin/chart_index_edits.h"

#include "accounts/chart/format_classes.h"
#include "accounts/chartwin/ChartWindowBase.h"
#include "data/transactions/record_wrappers.h"
#include "platform/msgbox/msgbox.h"

namespace mv {

namespace {

QString PaddedKey(const QString& name) {
    QString key = name.toUpper();
    if (key.size() < 255) key += QString(255 - key.size(), QLatin1Char(' '));
    return key.left(255);
}

int CompareBinary(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseSensitive);
}

void GrowTo(COAIdxArrays& c, size_t n) {
    if (c.Account_Code.size() >= n) return;
    c.Account_Code.resize(n, 0);
    c.Group_Type.resize(n, 0);
    c.Tax_Code.resize(n, 0);
    c.Pass.resize(n, 0);
    c.Group_No.resize(n, 0);
}

void CopyRow(COAIdxArrays& c, size_t to, size_t from) {
    c.Account_Code[to] = c.Account_Code[from];
    c.Group_Type[to] = c.Group_Type[from];
    c.Tax_Code[to] = c.Tax_Code[from];
    c.Pass[to] = c.Pass[from];
    c.Group_No[to] = c.Group_No[from];
}

} // namespace

qint32 FindActNameInIdx(const ChartData& data, const ActIdxArray& index, const QString& name) {
    const qint32 count = index.empty() ? 0 : index[0];
    if (count < 1) return -1;
    const QString key = PaddedKey(name);
    qint32 a = 2;
    while (a - 1 < count && a < (1 << 22))
        a *= 2;
    qint32 step = a / 2, c = a / 2;
    int direction = 1;
    bool probe = true;
    for (;;) {
        if (probe) {
            const int cmp = CompareBinary(key, PaddedKey(data.Account(index[size_t(c)]).name));
            if (cmp == 0) return c;
            direction = cmp > 0 ? 1 : -1;
        }
        if (c % 2 == 1) return direction == -1 ? -c : -(c + 1);
        step /= 2;
        c += direction * step;
        probe = c <= count;
        if (!probe) direction = -1;
    }
}

void FindActNameInIdx(const ChartData& data, const ActIdxArray& index, qint32& position) {
    position = FindActNameInIdx(data, index, CurAct.Account_Name);
}

void MakeAccountRow(COAIdxArrays& chart, qint32 n, qint32& categoryPosition) {
    categoryPosition = 0;
    for (qint32 i = n - 1; i >= 1; --i) {
        if (chart.Group_Type[size_t(i)] != 3) continue;
        chart.Tax_Code[size_t(n)] = chart.Tax_Code[size_t(i)];
        chart.Account_Code[size_t(n)] = chart.Account_Code[size_t(i)];
        chart.Pass[size_t(n)] = chart.Pass[size_t(i)];
        chart.Group_Type[size_t(n)] = 4;
        chart.Group_No[size_t(n)] = CurAct.Account_No;
        categoryPosition = i;
        return;
    }
    vb::MsgBox(QStringLiteral("Did not find account in Group index."));
}

void InsertChartRowAfter(COAIdxArrays& chart, qint32& p) {
    ++p;
    const qint32 count = ChartCount(chart);
    GrowTo(chart, size_t(count) + 2);
    for (qint32 i = count; i >= p; --i)
        CopyRow(chart, size_t(i) + 1, size_t(i));
    chart.Account_Code[0] = count + 1;
    qint32 category = 0;
    MakeAccountRow(chart, p, category);
}

void RemoveChartRow(COAIdxArrays& chart, qint32 n) {
    const qint32 count = ChartCount(chart) - 1;
    chart.Account_Code[0] = count;
    for (qint32 i = n; i <= count; ++i)
        CopyRow(chart, size_t(i), size_t(i) + 1);
}

void RemoveActIdxEntry(ActIdxArray& index, qint32 n) {
    if (n == 0 || index.empty()) return;
    const qint32 count = index[0] - 1;
    index[0] = count;
    for (qint32 i = n; i <= count; ++i)
        index[size_t(i)] = index[size_t(i) + 1];
}

void MoveChartRow(COAIdxArrays& chart, ChartData& data, qint32 a, qint32 b) {
    const qint32 code = chart.Account_Code[size_t(a)];
    const qint32 accountNo = chart.Group_No[size_t(a)];
    const qint16 type = chart.Group_Type[size_t(a)];
    const qint16 tax = chart.Tax_Code[size_t(a)];
    const qint16 pass = chart.Pass[size_t(a)];
    if (a < b)
        for (qint32 i = a; i <= b - 1; ++i)
            CopyRow(chart, size_t(i), size_t(i) + 1);
    else if (a > b)
        for (qint32 i = a; i >= b + 1; --i)
            CopyRow(chart, size_t(i), size_t(i) - 1);
    CurAct.Account_No = accountNo;
    qint32 category = 0;
    if (code == chart.Account_Code[size_t(b)]) {
        chart.Account_Code[size_t(b)] = code;
        chart.Group_No[size_t(b)] = accountNo;
        chart.Group_Type[size_t(b)] = type;
        chart.Tax_Code[size_t(b)] = tax;
        chart.Pass[size_t(b)] = pass;
    } else {
        MakeAccountRow(chart, b, category);
    }
    CurAct.MonthFrom = 0;
    CurAct.MonthTo = 12;
    CurAct.BalanceKind = 4;
    ACTFileRead();
    const qint32 oldCode = CurAct.Account_Code;
    CurAct.Account_Code = chart.Account_Code[size_t(b)];
    if (oldCode != CurAct.Account_Code && !IsSoldFt(CurAct.Format_Type) && category > 0) {
        CurAct.Format_Type = data.GroupFormat(chart.Group_No[size_t(category)]);
        if (AccountInfo* info = data.AccountAt(accountNo)) info->formatType = CurAct.Format_Type;
    }
    if (AccountInfo* info = data.AccountAt(accountNo)) info->accountCode = CurAct.Account_Code;
    ACTFileWrite();
    chart.Group_No[size_t(b)] = accountNo;
}

void ShiftNodeTags(ChartTree& tree, qint32 p, int step) {
    for (int i = 1; i <= tree.NodeCount(); ++i) {
        QTreeWidgetItem* node = tree.Node(i);
        const long tag = ChartTree::Tag(node);
        if (tag >= p && tag != 0) ChartTree::SetTag(node, tag + step);
    }
}

void RenumberMovedTags(ChartTree& tree, qint32 a, qint32 b) {
    for (int i = 1; i <= tree.NodeCount(); ++i) {
        QTreeWidgetItem* node = tree.Node(i);
        const long t = ChartTree::Tag(node);
        if (t == a)
            ChartTree::SetTag(node, b);
        else if (a < b && t > a && t <= b)
            ChartTree::SetTag(node, t - 1);
        else if (a > b && t >= b && t < a)
            ChartTree::SetTag(node, t + 1);
    }
}

} // namespace mv
