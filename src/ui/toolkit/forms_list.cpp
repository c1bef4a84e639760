/*
 * Builds the texts that windows show about themselves and about quantities. SetCaptionEntityYear
 * joins the title, the global entity name and a year label made from the fiscal months, and lets
 * FittedCaption shorten the entity name until the caption fits. All widths are compared in twips,
 * so pixel measures are converted first. ShowFormsList hands the captions of the loaded windows to
 * a replaceable presenter, and FormatQty formats quantities independently of the rest.
 */
#include "ui/toolkit/forms_list.h"

#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "shell/date_texts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include <cmath>

namespace mv {

namespace {

constexpr int kCaptionMargin = 1400; // icon and title-bar buttons, in twips
constexpr int kTwipsPerPixel = 15;
constexpr long kFtBonds = 8;
constexpr long kFtSoldBonds = 45;

FormsListPresenter& Presenter() {
    static FormsListPresenter presenter;
    return presenter;
}

QString CaptionOf(const QString& title, const QString& entity, const QString& yearLabel) {
    // Without an entity the year label is dropped too, leaving only the indented title.
    if (entity.isEmpty()) return QStringLiteral("  ") + title;
    return QStringLiteral("  ") + title + QStringLiteral(" - ") + entity + QStringLiteral(" - ") + yearLabel;
}

vb::NumberSeparators QtySeparators() {
    vb::NumberSeparators s;
    const QString t = Hooks().thousandSeparator ? Hooks().thousandSeparator() : QString();
    // Only a single character other than the decimal point is accepted; otherwise the default
    // separator stays.
    if (t.size() == 1 && t != QStringLiteral(".")) s.thousands = t.at(0);
    return s;
}

} // namespace

QStringList LoadedFormCaptions() {
    QStringList captions;
    if (!qApp) return captions;
    // The program's collection of loaded windows, in the order they were loaded.
    for (QWidget* w : LoadedForms())
        captions << w->windowTitle();
    return captions;
}

void SetFormsListPresenter(FormsListPresenter presenter) {
    Presenter() = std::move(presenter);
}

void ShowFormsList() {
    QStringList items;
    items << QStringLiteral("Forms Collection");
    items << LoadedFormCaptions();
    if (Presenter()) {
        Presenter()(items);
        return;
    }
    vb::MsgBox(items.mid(1).join(QStringLiteral("\r\n")), vb::vbOKOnly, items.at(0));
}

QString YearLabelOfFiscalMonths(const QString& fiscalMonths) {
    if (fiscalMonths.startsWith(QStringLiteral("Jan"))) return fiscalMonths.right(4);
    const QString yy = fiscalMonths.right(2);
    // The remainder carries the century over: a text ending in 1999 gives 99 + 1 = 100, then 0,
    // and so "99-00".
    const int next = (static_cast<int>(vb::Val(yy)) + 1) % 100;
    return yy + QLatin1Char('-') + QStringLiteral("%1").arg(next, 2, 10, QLatin1Char('0'));
}

QString FittedCaption(const QString& title, const QString& entityName, const QString& yearLabel,
                      int windowWidth, const std::function<int(const QString&)>& textWidth) {
    QString caption = CaptionOf(title, entityName, yearLabel);
    if (entityName.isEmpty() || windowWidth >= textWidth(caption) + kCaptionMargin) return caption;
    // At least one letter of the name stays, even if the caption is still too wide. At 100 twips a
    // character, title "Bonds", label "97-98" and a 4000-twip window, 7 letters fit: 25 characters
    // make 2500 + 1400 = 3900, while 26 make exactly 4000, which the strict comparison refuses.
    for (auto i = entityName.size(); i >= 1; --i) {
        caption = CaptionOf(title, entityName.left(i), yearLabel);
        if (windowWidth > textWidth(caption) + kCaptionMargin) break;
    }
    return caption;
}

int CaptionTextWidth(const QWidget* window, const QString& text) {
    if (!window) return 0;
    const QFontMetrics metrics(window->font());
    return metrics.horizontalAdvance(text) * kTwipsPerPixel;
}

void SetCaptionEntityYear(QWidget* window, const QString& title) {
    if (!window) return;
    // The year the program runs on, which the window shows, whatever year the entity's
    // calendar text still names.
    QString months = DateFiscalMonths();
    // Only the last four characters are replaced, so the start of the text still decides in
    // YearLabelOfFiscalMonths whether the year is a calendar year.
    if (CurYear > 0 && months.size() >= 4)
        months = months.left(months.size() - 4) + QStringLiteral("%1").arg(CurYear, 4, 10, QLatin1Char('0'));
    const QString caption =
        FittedCaption(title, EntityName, YearLabelOfFiscalMonths(months), window->width() * kTwipsPerPixel,
                      [window](const QString& t) { return CaptionTextWidth(window, t); });
    window->setWindowTitle(caption);
}

QString FormatQty(double quantity, long formatType) {
    if (formatType == kFtBonds || formatType == kFtSoldBonds) {
        // Halves round away from zero on both sides.
        const double units = vb::Fix(quantity * 1000 + (quantity < 0 ? -0.5 : 0.5));
        return vb::Format(units, QStringLiteral("#,##0"), QtySeparators());
    }
    QString text = vb::Format(quantity, QStringLiteral("#,##0.####"), QtySeparators());
    // The format keeps its decimal point for whole numbers, so 100 arrives here as "100." and
    // leaves as "100".
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

} // namespace mv
