/*
 * Shows a plain text as laid-out pages and runs four commands on it. A toolbar click and a command
 * letter both end in tbrToolbar_ButtonClick, which picks the command by the button's key string.
 * Text, header and footer stay in members, so LayoutDocument can rebuild the pages after a dialog
 * has changed the printer or page. PrintForm hands out one shared window: the Close command only
 * hides it, while the close box marks it for deletion once PrintPreview's exec returns.
 * ShowPrinterSetup works without the window and replaces the factory that makes the program's
 * printers.
 */
#include "ui/toolkit/FrmPrint.h"

#include "platform/desktop/chooser.h"
#include "platform/desktop/printing.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/files.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "ui/toolkit/toolbar_model.h"
#include "ui/toolkit/vs_printer.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

namespace mv {

namespace {

// The four commands, each key followed by its tooltip.
const QString kButtons = QStringLiteral("Page Set&up?Change Page Layout:&Print?Print Symbol File:"
                                        "&Help?Print Preview Help:&Close?Close Print Preview:");

// A QPointer turns null when the form is deleted by any route, so PrintForm then makes a new one
// instead of returning a dead object.
QPointer<FrmPrint>& Loaded() {
    static QPointer<FrmPrint> form;
    return form;
}

} // namespace

FrmPrint::FrmPrint(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmPrint"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    imlToolbarSmall = new ImageList(24);
    imlToolbarLarge = new ImageList(32);
    tbrToolbar = new TBToolbar(this);
    VSPrinter1 = new VSPrinter(this);
    txtPrinter = new QLineEdit(this);
    txtPrinter->setObjectName(QStringLiteral("txtPrinter"));
    // Disabled, the field serves as a plain label; the palette below gives it the button
    // background and normal text colour instead of the greyed look.
    txtPrinter->setEnabled(false);
    txtPrinter->setFrame(false);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(9.75);
    txtPrinter->setFont(f);
    QPalette p = txtPrinter->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Button));
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::WindowText));
    p.setColor(QPalette::Disabled, QPalette::WindowText, p.color(QPalette::Active, QPalette::WindowText));
    txtPrinter->setPalette(p);
    tmrResize = new QTimer(this);
    tmrResize->setObjectName(QStringLiteral("tmrResize"));
    tmrResize->setInterval(20);
    tmrResize->setSingleShot(false);
    connect(tmrResize, &QTimer::timeout, this, [this] { tmrResize_Timer(); });
    connect(tbrToolbar, &TBToolbar::ButtonClick, this, [this](const QString& key) { tbrToolbar_ButtonClick(key); });

    QStringList keys, tips;
    SplitTBKeyTips(kButtons, keys, tips);
    FillImageList(*imlToolbarSmall, keys);
    FillImageList(*imlToolbarLarge, keys);
    // Key preview: the command letters work wherever the focus is.
    installEventFilter(this);
    // This reaches just the children that exist now, so a widget added to the constructor belongs
    // above this loop.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    SetDesignSize(this, 5895, 6855);
    resize(TwipsToPx(5895), TwipsToPx(6855));
}

// The image lists were made without a parent and are deleted by hand; the widgets and the timer
// are children of the dialog.
FrmPrint::~FrmPrint() {
    delete imlToolbarSmall;
    delete imlToolbarLarge;
}

// Rebuilds the document from m_text, m_header and m_footer, so callers store those first.
void FrmPrint::LayoutDocument() {
    if (!m_header.isEmpty()) VSPrinter1->Header = m_header;
    if (!m_footer.isEmpty()) VSPrinter1->Footer = m_footer;
    if (!m_header.isEmpty() || !m_footer.isEmpty()) VSPrinter1->PageBorder = 3;
    VSPrinter1->StartDoc();
    VSPrinter1->SetText(m_text);
    VSPrinter1->EndDoc();
}

void FrmPrint::ShowPrinterName() {
    txtPrinter->setText(QStringLiteral("Current Printer: ") + VSPrinter1->Device());
    txtPrinter->resize(VSPrinter1->width(), txtPrinter->height());
    // A name longer than the field shows its beginning, not its end.
    txtPrinter->setCursorPosition(0);
}

void FrmPrint::PrintPreview(const QString& sText, const QString& sFilePath) {
    PreparePreview(sText, sFilePath);
    // Hiding the dialog also ends exec, so after the Close command m_unload is still false and the
    // form stays loaded with its state.
    exec();
    if (m_unload) {
        // Unloaded: the next use starts with an empty state.
        if (Loaded() == this) Loaded() = nullptr;
        // The deletion waits for the event loop, as this method still runs on the object. The
        // shared pointer is cleared first, so a PrintForm call in between does not get the dying
        // form.
        deleteLater();
    }
}

void FrmPrint::PreparePreview(const QString& sText, const QString& sFilePath) {
    setWindowTitle(QStringLiteral("Print Preview - ") + sFilePath);
    m_text = sText;
    m_filePath = sFilePath;
    QStringList keys, tips;
    SplitTBKeyTips(kButtons, keys, tips);
    LoadTBImageKeys(tbrToolbar, imlToolbarSmall, imlToolbarLarge, keys, tips);
    const QString list = JoinTBList(keys);
    BuildToolbar(tbrToolbar, imlToolbarLarge, list, true, true);
    m_buttonKeys = SplitTBList(list);
    SetTBImageList(tbrToolbar, imlToolbarSmall, imlToolbarLarge, true);
    ShowTBText(tbrToolbar, true);
    ShowPrinterName();
    LayoutDocument();
    // The pass reads the toolbar's size hint, so it follows the filling of buttons and captions.
    LayoutPass();
}

void FrmPrint::PageSetup() {
    VSPrinter1->PrintDialog(1);
}

void FrmPrint::PrinterSetup() {
    VSPrinter1->PrintDialog(0);
}

// The text is stored before the dialog and stays stored after a cancel. The dialog appears even
// for an empty text, since emptiness is tested afterwards. Layout follows the dialog so that the
// pages are built for the printer just chosen.
void FrmPrint::PrintData(const QString& sText, const QString&) {
    m_text = sText;
    const bool confirmed = VSPrinter1->PrintDialog(0);
    if (sText.isEmpty() || !confirmed) return;
    LayoutDocument();
    QString error;
    if (!VSPrinter1->PrintDoc(&error)) vb::MsgBox(ErrorNumberText(vb::errPrinter) + error, vb::vbExclamation);
}

// Header and footer are just stored here; they reach the pages at the next LayoutDocument.
void FrmPrint::SetHeader(const QString& sText) {
    m_header = sText;
}

void FrmPrint::SetFooter(const QString& sText) {
    m_footer = sText;
}

void FrmPrint::ClearHeaderFooter() {
    m_header.clear();
    m_footer.clear();
}

// Keys are compared whole, ampersand included, so they must match kButtons letter for letter.
void FrmPrint::tbrToolbar_ButtonClick(const QString& key) {
    if (key == QLatin1String("Page Set&up")) {
        PageSetup();
        ShowPrinterName();
        // Page setup can change the space for the text, so the preview is laid out again, even
        // after a cancel. Print needs no such call here because PrintData lays out by itself.
        LayoutDocument();
    } else if (key == QLatin1String("&Print")) {
        PrintData(m_text, m_filePath);
        ShowPrinterName();
    } else if (key == QLatin1String("&Help")) {
        ShowHelpContents(this, HelpFilePath());
    } else if (key == QLatin1String("&Close")) {
        hide();
    } else {
        vb::MsgBox(QStringLiteral("ERROR: No function for: ") + key, vb::vbOKOnly);
    }
}

// True means the key was used up. Just the key code counts, so a small and a capital letter act
// alike.
bool FrmPrint::HandleKey(int key) {
    switch (key) {
    case Qt::Key_U:
        tbrToolbar_ButtonClick(QStringLiteral("Page Set&up"));
        return true;
    case Qt::Key_P:
        tbrToolbar_ButtonClick(QStringLiteral("&Print"));
        return true;
    case Qt::Key_H:
        tbrToolbar_ButtonClick(QStringLiteral("&Help"));
        return true;
    case Qt::Key_C:
    case Qt::Key_Escape:
        tbrToolbar_ButtonClick(QStringLiteral("&Close"));
        return true;
    default:
        return false;
    }
}

void FrmPrint::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(event->key())) QDialog::keyPressEvent(event);
}

bool FrmPrint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // The letters run through the key preview, not a second time as access keys.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_U || key == Qt::Key_P || key == Qt::Key_H || key == Qt::Key_C) {
            // An accepted ShortcutOverride makes Qt send the key as an ordinary KeyPress, which
            // the test below picks up.
            event->accept();
            return true;
        }
    }
    // A child's key is taken before the child sees it; keys sent to the form itself go on to
    // keyPressEvent.
    if (event->type() == QEvent::KeyPress && watched != this && isVisible())
        if (HandleKey(static_cast<QKeyEvent*>(event)->key())) return true;
    return QDialog::eventFilter(watched, event);
}

void FrmPrint::LayoutPass() {
    ++m_layoutPasses;
    const int top = tbrToolbar->sizeHint().height();
    tbrToolbar->setGeometry(0, 0, width(), top);
    const int textHeight = txtPrinter->sizeHint().height();
    const int left = TwipsToPx(120);
    // 250 twips of margin, the whole pixels of it.
    const int previewWidth = std::max(1, width() - 250 / TwipsPerPixel);
    txtPrinter->setGeometry(left, top, previewWidth, textHeight);
    // The printer's name sits above the document.
    VSPrinter1->setGeometry(left, top + textHeight, previewWidth, std::max(1, height() - top - textHeight - left));
}

void FrmPrint::closeEvent(QCloseEvent* event) {
    // PrintPreview reads this flag after exec returns.
    m_unload = true;
    QDialog::closeEvent(event);
}

void FrmPrint::tmrResize_Timer() {
    LayoutPass();
    // The timer repeats, so without this stop the layout would run every 20 ms.
    tmrResize->stop();
}

void FrmPrint::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutPass();
    // Starting a running timer restarts its interval, so a quick series of resizes ends in one
    // late pass.
    tmrResize->start();
}

// The reference holds until the form is unloaded. A form made anew has no header or footer, so
// callers set them again.
FrmPrint& PrintForm() {
    if (!Loaded()) {
        Loaded() = new FrmPrint;
    }
    return *Loaded();
}

void UnloadPrintForm() {
    // Deletes at once, unlike PrintPreview, so it must not run while the form is still executing.
    if (Loaded()) delete Loaded().data();
    Loaded() = nullptr;
}

void ShowPrinterSetup(bool& cancelled) {
    cancelled = false;
    std::unique_ptr<QPrinter> printer = desk::DefaultPrinter();
    // Having no default printer counts as cancelled too.
    if (!printer || !desk::CurrentChooser().ChoosePrinter(*printer, QStringLiteral("Print Setup"))) {
        cancelled = true;
        return;
    }
    // The chosen printer becomes the program's printer.
    const QString name = printer->printerName();
    const QPrinter::OutputFormat format = printer->outputFormat();
    const QString file = printer->outputFileName();
    const QPageLayout layout = printer->pageLayout();
    desk::SetPrinterFactory([name, format, file, layout] {
        const QPrinterInfo info = QPrinterInfo::printerInfo(name);
        // A name the system does not know gives a plain QPrinter, which still receives the PDF
        // settings and page layout below.
        auto chosen = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                    : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (format == QPrinter::PdfFormat) {
            chosen->setOutputFormat(QPrinter::PdfFormat);
            chosen->setOutputFileName(file);
        }
        chosen->setPageLayout(layout);
        return chosen;
    });
    DoEventsIfInput();
}

} // namespace mv
