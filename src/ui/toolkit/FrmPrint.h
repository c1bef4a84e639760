#pragma once
// Print Preview: a plain text laid out with a page header and footer, shown in a preview
// with Page Setup, Print, Help and Close, or printed at once after the printer dialog.
#include <QDialog>
#include <QStringList>

class QLineEdit;
class QTimer;

namespace mv {

class ImageList;
class TBToolbar;
class VSPrinter;

class FrmPrint : public QDialog {
public:
    explicit FrmPrint(QWidget* parent = nullptr);
    ~FrmPrint() override;

    TBToolbar* tbrToolbar = nullptr;
    ImageList* imlToolbarSmall = nullptr;
    ImageList* imlToolbarLarge = nullptr;
    VSPrinter* VSPrinter1 = nullptr;
    QLineEdit* txtPrinter = nullptr;
    QTimer* tmrResize = nullptr;

    // Shows the document in the preview, modally.
    void PrintPreview(const QString& sText, const QString& sFilePath);
    // Everything PrintPreview does before it shows the window: caption, toolbar, printer
    // name and the laid-out document.
    void PreparePreview(const QString& sText, const QString& sFilePath);
    void PageSetup();
    void PrinterSetup();
    // Prints the text after the printer dialog, without showing the window.
    void PrintData(const QString& sText, const QString& sFilePath);
    void SetHeader(const QString& sText);
    void SetFooter(const QString& sText);
    void ClearHeaderFooter();

    // Runs the toolbar command of a button key.
    void tbrToolbar_ButtonClick(const QString& key);
    // The timer's pass 20 ms after a resize; it switches the timer off.
    void tmrResize_Timer();
    // How many layout passes ran (each resize gives one now and one 20 ms later).
    int LayoutPasses() const { return m_layoutPasses; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override; // the close box unloads the window

private:
    void LayoutDocument();
    void ShowPrinterName();
    void LayoutPass();
    bool HandleKey(int key);
    QString m_text;
    QString m_filePath;
    QString m_header;
    QString m_footer;
    QStringList m_buttonKeys;
    int m_layoutPasses = 0;
    bool m_unload = false;
};

// The window while it is loaded (made at first use), and unloading it.
FrmPrint& PrintForm();
void UnloadPrintForm();

// The Print Setup dialog; the chosen printer becomes the program's printer. cancelled is
// true when the user cancelled or the dialog failed.
void ShowPrinterSetup(bool& cancelled);

} // namespace mv
