#pragma once
// Small helpers shared by the chart window's source files: item roles, the grid's width,
// key codes of key events and the safe texts of codes and dates.
#include "accounts/chart/report_sections.h"
#include "accounts/chart/tax_codes.h"
#include "platform/grid/grid_views.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/numbers.h"

#include <QApplication>
#include <QColor>
#include <QKeyEvent>
#include <QPalette>
#include <QString>

namespace mv {
namespace {

constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kTagRole = Qt::UserRole + 2;
constexpr int kImageRole = Qt::UserRole + 3;
constexpr int kSelImageRole = Qt::UserRole + 4;
constexpr int kGridCols = 25;
inline const QColor kYellow(255, 255, 0);

inline QString Crlf() {
    return QStringLiteral("\r\n");
}

inline QString StrN(long long n) {
    return vb::Str(n);
}

// The control's key code of a key event: the classic codes, with the context-menu key and
// the numeric keypad's plus and minus.
inline int ChartKeyCode(const QKeyEvent* e) {
    if (e->key() == Qt::Key_Menu) return 93;
    if (e->modifiers() & Qt::KeypadModifier) {
        if (e->key() == Qt::Key_Plus) return 107;
        if (e->key() == Qt::Key_Minus) return 109;
    }
    return vb::VirtualKeyOf(e->key());
}

inline int ChartShiftOf(const QKeyEvent* e) {
    return vb::ShiftStateOf(e->modifiers() & ~Qt::KeypadModifier);
}

inline QColor ButtonFace() {
    return QApplication::palette().color(QPalette::Button);
}

inline QString SafeTaxDesc(qint16 code, const TaxCodeTable& table) {
    try {
        return TaxCodeDesc(code, table);
    } catch (const std::exception&) {
        return QString();
    }
}
inline QString SafeTaxForm(qint16 code, const TaxCodeTable& table) {
    try {
        return TaxCodeForm(code, table);
    } catch (const std::exception&) {
        return QString();
    }
}
inline QString SafeSection(qint16 pass) {
    try {
        return SectionName(pass);
    } catch (const std::exception&) {
        return QString();
    }
}

inline QString DateRaw(qint16 packed) {
    if (packed == 0) return QString();
    const QDate d = PackedDateToDate(packed);
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}

// A stored value as plain decimal text (the cell type shows it with its decimals).
inline QString Num(double v) {
    QString t = QString::number(v, 'f', 6);
    int end = int(t.size());
    while (end > 0 && t[end - 1] == QLatin1Char('0'))
        --end;
    if (end > 0 && t[end - 1] == QLatin1Char('.')) --end;
    t.truncate(end);
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// A number typed into a number cell: refused (false) unless the whole text is a number.
inline bool ParseNumberCell(const QString& text, double& value) {
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

} // namespace
} // namespace mv
