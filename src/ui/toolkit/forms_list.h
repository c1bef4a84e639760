#pragma once
// Three small services of the windows: the diagnostic list of loaded windows, a caption of
// title, entity name and fiscal-year label that fits its window, and the text of a security
// quantity.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace mv {

// The captions of every loaded window (hidden ones included), in creation order.
QStringList LoadedFormCaptions();
// Shows "Forms Collection" with the captions of every loaded window in the selection list;
// the choice is not used.
void ShowFormsList();
// The selection list that shows the forms list: items[0] is the heading, items 1..n the
// entries. Until one is installed the list is shown in a plain message box.
using FormsListPresenter = std::function<void(const QStringList& items)>;
void SetFormsListPresenter(FormsListPresenter presenter);

// The fiscal-year label of a fiscal-month string: its last four characters when it begins
// with "Jan", else its last two, "-" and that year plus one as two digits ("97-98").
QString YearLabelOfFiscalMonths(const QString& fiscalMonths);
// The caption for a window of the given width (twips) whose caption text measures with
// textWidth: "  " + title + " - " + entity name + " - " + year label, the entity name cut
// from the right until the caption leaves 1400 twips free.
QString FittedCaption(const QString& title, const QString& entityName, const QString& yearLabel,
                      int windowWidth, const std::function<int(const QString&)>& textWidth);
// Sets the window's caption from the title, the current entity and its fiscal year.
void SetCaptionEntityYear(QWidget* window, const QString& title);
// Width in twips of the text in the window's font; 0 when it cannot be measured.
int CaptionTextWidth(const QWidget* window, const QString& text);

// A quantity as the posting messages show it: bond accounts (format types Bonds and Sold
// Bonds) in whole units of 1000 ("#,##0"), others with up to four decimals ("#,##0.####",
// no trailing point).
QString FormatQty(double quantity, long formatType);

} // namespace mv
