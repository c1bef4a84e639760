/*
 * Turns a plain text into pages and paints them on a printer, either the widget's own or the one
 * the preview hands over. The text is gathered after StartDoc; EndDoc then makes the preview ask
 * for a painting, and PrintDoc paints the same text again on m_printer. Both ways run through
 * PaintDocument with the same header, footer and border, so preview and print break pages by one
 * set of rules.
 */
#include "ui/toolkit/vs_printer.h"

#include "platform/desktop/chooser.h"
#include "platform/desktop/printing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

#include <vector>

namespace mv {

namespace {

// The document's lines cut to the page width at blanks (a word longer than the line is cut
// where it must be).
QStringList WrapLines(const QString& text, const QFontMetrics& fm, int width) {
    QString body = text;
    // The CR LF pairs go first: turning the CR by itself into a break would make two line ends out
    // of one.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList out;
    for (QString line : body.split(QLatin1Char('\n'))) {
        line.replace(QLatin1Char('\t'), QStringLiteral("    "));
        while (fm.horizontalAdvance(line) > width && line.size() > 1) {
            int cut = int(line.size());
            while (cut > 1 && fm.horizontalAdvance(line.left(cut)) > width)
                --cut;
            // One character beyond the cut is looked at, so a word that ends exactly at the margin
            // stays whole. With room for 5 characters, "hello world" has cut 5 and its blank at 5:
            // "hello" goes out, and the blank leading the rest is dropped. A blank at 0 is passed
            // over, as cutting there would put out an empty line.
            const int blank = int(line.left(cut + 1).lastIndexOf(QLatin1Char(' ')));
            if (blank > 0) cut = blank;
            out << line.left(cut);
            line = line.mid(cut);
            if (line.startsWith(QLatin1Char(' '))) line.remove(0, 1);
        }
        out << line;
    }
    return out;
}

} // namespace

int PaintDocument(QPrinter& printer, const QString& text, const QString& header, const QString& footer,
                  int pageBorder) {
    QPainter painter;
    if (!painter.begin(&printer)) return -1;
    painter.setBackgroundMode(Qt::TransparentMode);
    QFont font(QStringLiteral("Sans Serif"), 10);
    painter.setFont(QFont(font, painter.device()));
    // Measured against the printer and not the screen, so the wrap fits the resolution the text is
    // drawn at.
    const QFontMetrics fm(painter.font(), painter.device());
    const QRect area = painter.viewport();
    const int line = fm.lineSpacing();
    const bool hasHeader = !header.isEmpty();
    const bool hasFooter = !footer.isEmpty();
    const int top = hasHeader ? 2 * line : 0;
    const int bottom = area.height() - (hasFooter ? 2 * line : 0);
    const QStringList lines = WrapLines(text, fm, area.width());
    // With a height of 1000, a line of 20 and both header and footer, the body runs from 40 to 960
    // and holds 46 lines.
    const int perPage = std::max(1, (bottom - top) / line);

    int page = 0;
    auto startPage = [&] {
        ++page;
        for (int part = 0; part < 3; ++part) {
            const Qt::Alignment align = part == 0 ? Qt::AlignLeft : part == 1 ? Qt::AlignHCenter : Qt::AlignRight;
            if (hasHeader)
                painter.drawText(QRect(0, 0, area.width(), line), int(align),
                                 desk::DecorationPart(header, part, page));
            if (hasFooter)
                painter.drawText(QRect(0, area.height() - line, area.width(), line), int(align),
                                 desk::DecorationPart(footer, part, page));
        }
        if (pageBorder == 3) {
            // Lines at the top and the bottom of the page body.
            painter.drawLine(0, top - line / 2, area.width(), top - line / 2);
            painter.drawLine(0, bottom + line / 2, area.width(), bottom + line / 2);
        }
    };
    startPage();
    int y = top;
    int onPage = 0;
    for (const QString& l : lines) {
        // The break waits for a line that needs it, so a text that just fills its page ends
        // without an empty one after it.
        if (onPage == perPage) {
            if (!printer.newPage()) {
                painter.end();
                return -1;
            }
            startPage();
            y = top;
            onPage = 0;
        }
        painter.drawText(QRect(0, y, area.width(), line), Qt::AlignLeft, l);
        y += line;
        ++onPage;
    }
    if (!painter.end()) return -1;
    return page;
}

VSPrinter::VSPrinter(QWidget* parent) : QWidget(parent), m_printer(desk::DefaultPrinter()) {
    setObjectName(QStringLiteral("VSPrinter1"));
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    m_preview->setObjectName(QStringLiteral("VSPrinter1_preview"));
    m_preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_preview);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        const int pages = PaintDocument(*printer, m_text, Header, Footer, PageBorder);
        // A failed painting keeps the last good page count.
        if (pages >= 0) m_pages = pages;
    });
}

// Defined here, where QPrinter is a complete type, as the unique_ptr needs that to delete the
// printer.
VSPrinter::~VSPrinter() = default;

QString VSPrinter::Device() const {
    if (!m_printer->printerName().isEmpty()) return m_printer->printerName();
    if (m_printer->outputFormat() == QPrinter::PdfFormat) return QStringLiteral("PDF file");
    return QString();
}

bool VSPrinter::PrintDialog(int kind) {
    if (kind == 1) return desk::CurrentChooser().ChoosePageSetup(*m_printer, QStringLiteral("Page Setup"));
    return desk::CurrentChooser().ChoosePrinter(*m_printer, QStringLiteral("Print"));
}

void VSPrinter::StartDoc() {
    m_open = true;
    m_text.clear();
}

void VSPrinter::SetText(const QString& text) {
    // Appends without adding a line break, so a text can come in pieces; StartDoc is what empties
    // it.
    m_text += text;
}

void VSPrinter::EndDoc() {
    m_open = false;
    m_preview->updatePreview();
    m_pages = m_preview->pageCount();
}

bool VSPrinter::PrintDoc(QString* error) {
    const int pages = PaintDocument(*m_printer, m_text, Header, Footer, PageBorder);
    if (pages < 0) {
        if (error) *error = QStringLiteral("The printer cannot print: ") + Device();
        return false;
    }
    return true;
}

} // namespace mv
