#pragma once
// A copy of a statement file made a dollar statement: a real statement the window tests open
// declares Canadian dollars (<CURDEF>CAD), and the books in US dollars take none of its rows.
#include <QFile>
#include <QString>

inline bool CopyStatementInDollars(const QString& from, const QString& to) {
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray text = in.readAll().replace("<CURDEF>CAD", "<CURDEF>USD");
    return out.write(text) == text.size();
}
