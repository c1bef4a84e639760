#pragma once
// The print-preview control: a document of plain text laid out in pages on a printer, with
// a page header and footer ("left|centre|right", "%d" the page number) and an optional
// page border, shown in a preview and printed on the printer the print dialog chooses.
#include <QString>
#include <QWidget>

#include <memory>

class QPrinter;
class QPrintPreviewWidget;

namespace mv {

class VSPrinter : public QWidget {
public:
    explicit VSPrinter(QWidget* parent = nullptr);
    ~VSPrinter() override;

    QString Device() const; // the current printer's name
    // 0 the printer dialog, 1 the page-setup dialog; true when the user confirmed.
    bool PrintDialog(int kind);

    QString Header;
    QString Footer;
    int PageBorder = 0; // 3: lines at the top and bottom of the page body

    void StartDoc();
    void SetText(const QString& text); // the document's text, flowed into pages
    void EndDoc();
    // Prints the laid-out document; false (with the reason) when the printer failed.
    bool PrintDoc(QString* error = nullptr);
    int PageCount() const { return m_pages; }

    QPrinter& Printer() { return *m_printer; }
    QPrintPreviewWidget* Preview() const { return m_preview; }

private:
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_preview = nullptr;
    QString m_text;
    bool m_open = false;
    int m_pages = 0;
};

// Lays a text out on a printer (or any paint target the printer stands for) and answers the
// number of pages; -1 when the printer cannot be painted on.
int PaintDocument(QPrinter& printer, const QString& text, const QString& header, const QString& footer,
                  int pageBorder);

} // namespace mv
