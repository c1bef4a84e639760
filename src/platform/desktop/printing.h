#pragma once
// Printing on QPrinter: the default printer (replaceable, so tests print to PDF), a window's
// image, and plain text pages with a header and footer.
#include <QFont>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace desk {

struct PrintResult {
    bool ok = true;
    int errorNumber = 0; // a run-time error number (482 printer error) when not ok
    QString errorText;
    bool cancelled = false; // the user stopped the print run; what was sent is withdrawn
};

using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;

// The system's default printer, or what the installed factory makes.
std::unique_ptr<QPrinter> DefaultPrinter();
// True when the system has a printer to print on (or a printer maker is installed).
bool PrinterInstalled();
// Replaces the default printer's maker; nullptr restores the system's.
void SetPrinterFactory(PrinterFactory factory);
// How a document is printed when the system has no printer: the program installs the offer
// (a PDF file the user names, or the print preview). The handler returns false only when
// printing was asked for and failed, after telling the user.
using DocumentPrint = std::function<PrintResult(QPrinter&)>;
using NoPrinterHandler = std::function<bool(const QString& document, const DocumentPrint& print)>;
void SetNoPrinterHandler(NoPrinterHandler handler);
// With no printer on the system and a handler installed: hands the document to it, sets `ok`
// to its answer and returns true. Otherwise returns false and the caller prints as usual.
bool PrintWithoutPrinter(const QString& document, const DocumentPrint& print, bool& ok);
// Sends the printer's output to a PDF file.
void SetPdfOutput(QPrinter& printer, const QString& pdfPath);

// The window's image as it is on screen (rendered, so it works off screen too).
QImage GrabWindowImage(QWidget* window);
// Prints an image on one page, scaled down to fit the printable area, keeping its shape.
PrintResult PrintImage(QPrinter& printer, const QImage& image);
// The image of the window on the default printer.
PrintResult PrintWindowImage(QWidget* window);

// Header and footer in three parts "left|centre|right"; "%d" stands for the page number.
struct PageDecoration {
    QString header;
    QString footer;
};
// Prints text (lines separated by CR LF or LF) in `font`, breaking pages as needed.
PrintResult PrintText(QPrinter& printer, const QString& text, const QFont& font,
                      const PageDecoration& decoration = {});
// One part of a header or footer text for a page: part 0 left, 1 centre, 2 right.
QString DecorationPart(const QString& format, int part, int page);

} // namespace desk
